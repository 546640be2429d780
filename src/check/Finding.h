#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>

// One thing the check found wrong in a table's dictionary entry, and where it shows: a row of
// the fields grid, a row of the keys grid, or the table as a whole.
struct Finding {
    enum class Place { Table, Field, Key };
    Place place = Place::Table;
    int row = -1;  // in the fields or keys grid, in the order their statements return the rows
    QString field; // the field or column concerned; empty for the table as a whole
    QString text;
};

using Findings = QList<Finding>;

// The check's texts, in a translation context of their own.
class CheckTexts {
    Q_DECLARE_TR_FUNCTIONS(DictionaryCheck)
};
