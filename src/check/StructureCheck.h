#pragma once

#include "check/Catalogue.h"
#include "check/Finding.h"

class QLabel;
class TADOQuery;
class TDBGrid;

// The check of the table that the structure view shows: it reads the rows already in the
// fields and keys grids and the table's columns from the catalogue, marks the rows concerned,
// and says under the keys grid how many findings there are.
class StructureCheck {
public:
    StructureCheck(TDBGrid& fields, TDBGrid& keys, QLabel& count);

    // After the structure view has shown the table; never throws.
    void Run(const QString& table);
    // Before it shows another: nothing stands that the check has not found anew. The count
    // line empties but keeps its place until the next run.
    void Clear();

    // "Нарушений описания: N", or empty when there are none.
    static QString CountText(qsizetype findings);

private:
    TDBGrid& fields_;
    TDBGrid& keys_;
    QLabel& count_;
    CatalogueConnection connection_;
};
