#pragma once

#include <QString>

// A big dictionary, the same for every run with the same seed: 20,000 formats, 400,000
// fields, 60,000 key segments, and one content table of 1,000,000 rows.
namespace BenchDictionary {

constexpr int Formats = 20000;
constexpr int FieldsPerFormat = 20;
constexpr int KeySegmentsPerFormat = 3;
constexpr int ContentRows = 1000000;
inline const QString ContentTable = QStringLiteral("big_content");

// contentRows below ContentRows only to profile the smaller measurements quickly.
void Generate(const QString& path, unsigned seed, int contentRows = ContentRows);

} // namespace BenchDictionary
