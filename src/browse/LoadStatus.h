#pragma once

class QLabel;
class TADOQuery;

// Keeps label telling how many rows of query are in: a live count while they load, the
// final count after, and that loading stopped short when it did.
void BindLoadStatus(TADOQuery& query, QLabel& label);
