#pragma once

#include <QString>

// A big dictionary, the same for every run with the same seed: 20,000 formats, 400,000
// fields, 60,000 key segments, and one content table of 1,000,000 rows. Apart, the big
// content tables, each in a file of its own that lists it as its dictionary's one table.
namespace BenchDictionary {

constexpr int Formats = 20000;
constexpr int FieldsPerFormat = 20;
constexpr int KeySegmentsPerFormat = 3;
constexpr int ContentRows = 1000000;
inline const QString ContentTable = QStringLiteral("big_content");

// contentRows below ContentRows only to profile the smaller measurements quickly.
void Generate(const QString& path, unsigned seed, int contentRows = ContentRows);

// The big tables' rows come from one generated base: a smaller table is the base's first
// rows, a larger one the base's rows again with their ids moved on. Their rows are narrower
// than the content table's (descriptions of 2 to 5 words), so 100,000,000 of them fit in
// about 10 GB. BigVersion names this shape: a change of it must change the number, so that
// cached files of the old shape are made again.
constexpr int BigVersion = 1;
constexpr int BigBaseRows = 10000000;
QString BigTableName(int rows);
// Makes the file at path with the table of rows rows; unless rows is BigBaseRows, from the
// base table's file at basePath.
void GenerateBig(const QString& path, unsigned seed, int rows, const QString& basePath = {});

} // namespace BenchDictionary
