#pragma once

class QLabel;
class TADOQuery;

// Keeps label telling how many rows of query are in: a live count while they load (and of how
// many, once a count beside the load knows), the final count after, that loading stopped short when it did, and that the rows are no one
// state of the table when another client changed it between two pieces of the load.
void BindLoadStatus(TADOQuery& query, QLabel& label);
