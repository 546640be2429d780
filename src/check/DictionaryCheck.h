#pragma once

#include "check/Catalogue.h"
#include "check/Finding.h"
#include "platform/sql/RecordBuffer.h"
#include "platform/sql/RowSource.h"

#include <QHash>
#include <QObject>
#include <QTimer>
#include <memory>

// The one statement that reads every field of the dictionary.
QString AllFieldsStatement();

// One table's entry in the whole dictionary.
struct DictionaryEntry {
    qint64 formatNumber = 0;
    QString table;
    QList<FieldRow> fields;
    QList<KeySegment> keys;
};

// A finding with the table it concerns.
struct TableFinding {
    QString table;
    qint64 formatNumber = 0;
    Finding finding;
};

// The checks of the structure view over every table of the dictionary. It reads fmt_names,
// fmt_fields and fmt_keys in one statement each, then each table's columns from the catalogue,
// in slices from the event loop, so the window keeps answering and the user can stop it.
class DictionaryCheck : public QObject {
    Q_OBJECT
public:
    explicit DictionaryCheck(QObject* parent = nullptr);
    ~DictionaryCheck() override;

    // Starts over on the database of the connection string; a run in progress ends first.
    void Start(const QString& connectionString);
    void Stop();
    bool Running() const { return stage_ != Stage::Idle; }

    qsizetype RowsRead() const { return rowsRead_; }
    qsizetype TablesChecked() const { return next_; }
    qsizetype Tables() const { return entries_.size(); }

signals:
    // Findings of the tables checked since the last report, in the order of the table list.
    void Found(const QList<TableFinding>& findings);
    void Progressed();
    // How the run ended: every table checked, stopped by the user, or failed with a message.
    void Finished(const QString& error);

private:
    enum class Stage { Idle, Names, Fields, Keys, Tables };
    void Slice();
    void Begin(Stage stage, const QString& statement);
    // Reads what the statement has ready, at most a clock read's worth; false once it ended.
    bool ReadRows();
    void TakeRow(int row);
    void CheckNext();
    void Report();
    void End(const QString& error);

    CatalogueConnection connection_;
    QSqlDatabase db_;
    Dialect::Folding folding_ = Dialect::Folding::Exact;
    Stage stage_ = Stage::Idle;
    // Streamed as a content load is, so that no driver's wait for a big result runs here and
    // no other session's writes wait for the reading.
    std::unique_ptr<RowSource> rows_;
    RecordBuffer buffer_;
    QTimer timer_;
    QList<DictionaryEntry> entries_;
    QHash<qint64, qsizetype> entryOfFormat_;
    // Field names by field number, for the name a key segment shows, as the keys statement
    // finds it: whatever format the field belongs to.
    QHash<qint64, QString> fieldNames_;
    qsizetype rowsRead_ = 0;
    qsizetype next_ = 0;
    // Reported once a slice: a list told of each table's findings alone lays itself out
    // thousands of times.
    QList<TableFinding> found_;
};
