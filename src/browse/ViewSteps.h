#pragma once

#include <QString>
#include <initializer_list>

class TADOQuery;
class TDBGrid;

// The steps the Open command and the structure and content views share.

// The captions above the fields, keys and content grids; the table's name follows.
inline const QString FieldsCaption = QStringLiteral("Поля таблицы: ");
inline const QString KeysCaption = QStringLiteral("Ключи таблицы: ");
inline const QString ContentCaption = QStringLiteral("Содержимое таблицы: ");

void ClearStatement(TADOQuery& query);
void OpenStatement(TADOQuery& query, const QString& statement);

// Every open creates the columns anew with default widths, so they are set after each run.
void SetDisplayWidths(TDBGrid& grid, std::initializer_list<int> widths);
