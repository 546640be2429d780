#pragma once

#include <QString>
#include <QStringList>
#include <utility>

// A big dictionary, the same for every run with the same seed: 20,000 formats, 400,000
// fields, 60,000 key segments, and one content table of 1,000,000 rows; a large one adds a
// table of 10,000,000 rows and views of its first 100,000 and 5,000,000.
namespace BenchDictionary {

constexpr int Formats = 20000;
constexpr int FieldsPerFormat = 20;
constexpr int KeySegmentsPerFormat = 3;
constexpr int ContentRows = 1000000;
inline const QString ContentTable = QStringLiteral("big_content");
constexpr int LargeRows = 10000000;
inline const QString LargeTable = QStringLiteral("big_10m");
inline const std::pair<QString, int> LargeViews[] = {{QStringLiteral("big_100k"), 100000},
                                                     {QStringLiteral("big_5m"), 5000000}};
QStringList LargeTableNames();

// contentRows below ContentRows only to profile the smaller measurements quickly.
void Generate(const QString& path, unsigned seed, int contentRows = ContentRows, bool large = false);

} // namespace BenchDictionary
