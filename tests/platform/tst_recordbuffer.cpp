#include "platform/sql/RecordBuffer.h"

#include <QTest>
#include <limits>

// The packed rows: every kind of value reads back as it went in, whatever chunk a row lands
// in, and edits touch only the cell they change.
class TestRecordBuffer : public QObject {
    Q_OBJECT

private slots:
    void valuesReadBackAsAppended()
    {
        using Kind = RecordBuffer::Kind;
        RecordBuffer buffer;
        buffer.Reset(6);
        const std::int64_t integers[] = {0, -1, 30, 31, -16, std::numeric_limits<std::int64_t>::min(),
                                         std::numeric_limits<std::int64_t>::max()};
        const QString texts[] = {QString(), QStringLiteral("x"), QString(30, u'я'), QString(31, u'a'),
                                 QStringLiteral("emoji \U0001F600 and \u20AC"), QString(70000, u'ж')};
        int rows = 0;
        for (std::int64_t integer : integers) {
            for (const QString& text : texts) {
                buffer.AppendInteger(integer);
                buffer.AppendText(text, Kind::Text);
                buffer.AppendNull();
                buffer.AppendReal(0.1 * double(rows));
                buffer.AppendUtf8(text.toUtf8(), Kind::NumericText);
                buffer.AppendInteger(rows++);
            }
        }
        QCOMPARE(buffer.RowCount(), rows);
        int row = 0;
        for (std::int64_t integer : integers) {
            for (const QString& text : texts) {
                QCOMPARE(buffer.KindAt(row, 0), Kind::Integer);
                QCOMPARE(buffer.IntegerAt(row, 0), integer);
                QCOMPARE(buffer.KindAt(row, 1), Kind::Text);
                QCOMPARE(buffer.DisplayText(row, 1), text);
                QCOMPARE(buffer.KindAt(row, 2), Kind::Null);
                QVERIFY(buffer.ValueAt(row, 2).isNull());
                QCOMPARE(buffer.RealAt(row, 3), 0.1 * double(row));
                QCOMPARE(buffer.KindAt(row, 4), Kind::NumericText);
                QCOMPARE(buffer.Utf8At(row, 4), QUtf8StringView(text.toUtf8()));
                QCOMPARE(buffer.IntegerAt(row, 5), std::int64_t(row));
                ++row;
            }
        }
    }

    // Rows far beyond one chunk, some bigger than a chunk, and a reset that keeps the memory.
    void manyRowsAcrossChunks()
    {
        RecordBuffer buffer;
        for (int round = 0; round < 2; ++round) {
            buffer.Reset(2);
            constexpr int rows = 200000;
            for (int i = 0; i < rows; ++i) {
                buffer.AppendInteger(i);
                if (i % 10000 == 7) // past the point where chunks become huge pages
                    buffer.AppendText(QString(3 << 20, QChar(u'a' + i % 26)), RecordBuffer::Kind::Text);
                else
                    buffer.AppendUtf8(QByteArray::number(i) + " строка");
            }
            QCOMPARE(buffer.RowCount(), rows);
            for (int i = 0; i < rows; i += 997) {
                QCOMPARE(buffer.IntegerAt(i, 0), std::int64_t(i));
                QCOMPARE(buffer.DisplayText(i, 1), QString::number(i) + QStringLiteral(" строка"));
            }
            const QString big = buffer.DisplayText(50007, 1);
            QCOMPARE(big.size(), qsizetype(3 << 20));
            QCOMPARE(big.back(), QChar(u'a' + 50007 % 26));
            QCOMPARE(buffer.IntegerAt(rows - 1, 0), std::int64_t(rows - 1));
        }
    }

    // A row's cells move together when the chunk fills: wherever the chunk ends (swept byte by
    // byte past the first chunk's end), whatever the sizes of the cell before and after it,
    // including a row that needs more than a chunk only once its second big cell comes.
    void rowsAroundTheEndOfAChunk_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::newRow("small cells") << 10 << 10;
        QTest::newRow("small cell, then one bigger than a chunk") << 100 << (3 << 20);
        QTest::newRow("big cell, then a big cell: the row outgrows a chunk") << (3 << 19) << (3 << 19);
        QTest::newRow("cell bigger than a chunk, then a small one") << (3 << 20) << 10;
    }
    void rowsAroundTheEndOfAChunk()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        constexpr int FirstChunk = 256 << 10;
        RecordBuffer buffer;
        for (int short_ = 0; short_ <= 40; ++short_) {
            buffer.Reset(3);
            const QByteArray filler(FirstChunk - short_, 'f');
            const QByteArray a(first, 'a');
            const QByteArray b(second, 'b');
            buffer.AppendUtf8(filler);
            buffer.AppendUtf8({});
            buffer.AppendInteger(-1);
            buffer.AppendUtf8(a);
            buffer.AppendUtf8(b);
            buffer.AppendInteger(short_);
            buffer.AppendUtf8("after");
            buffer.AppendNull();
            buffer.AppendReal(0.5);
            QCOMPARE(buffer.RowCount(), 3);
            QVERIFY(buffer.Utf8At(0, 0) == QUtf8StringView(filler));
            QCOMPARE(buffer.IntegerAt(0, 2), std::int64_t(-1));
            QVERIFY(buffer.Utf8At(1, 0) == QUtf8StringView(a));
            QVERIFY(buffer.Utf8At(1, 1) == QUtf8StringView(b));
            QCOMPARE(buffer.IntegerAt(1, 2), std::int64_t(short_));
            QCOMPARE(buffer.DisplayText(2, 0), QStringLiteral("after"));
            QCOMPARE(buffer.KindAt(2, 1), RecordBuffer::Kind::Null);
            QCOMPARE(buffer.RealAt(2, 2), 0.5);
        }
    }

    void editsTouchOnlyTheirCell()
    {
        RecordBuffer buffer;
        buffer.Reset(3);
        for (int i = 0; i < 3; ++i) {
            buffer.AppendInteger(i);
            buffer.AppendUtf8("row " + QByteArray::number(i));
            buffer.AppendReal(i + 0.5);
        }
        buffer.SetValue(1, 1, QStringLiteral("a much longer text than before"), false);
        buffer.SetValue(1, 0, QVariant(), false);
        buffer.SetValue(2, 2, QStringLiteral("12.50"), true);
        QCOMPARE(buffer.DisplayText(1, 1), QStringLiteral("a much longer text than before"));
        QVERIFY(buffer.ValueAt(1, 0).isNull());
        QCOMPARE(buffer.RealAt(1, 2), 1.5);
        QCOMPARE(buffer.KindAt(2, 2), RecordBuffer::Kind::NumericText);
        QCOMPARE(buffer.DisplayText(2, 2), QStringLiteral("12.50"));

        RecordBuffer stored;
        stored.Reset(1);
        stored.AppendInteger(42);
        buffer.CopyCell(0, 1, stored, 0, 0);
        QCOMPARE(buffer.IntegerAt(0, 1), std::int64_t(42));
        QCOMPARE(buffer.IntegerAt(0, 0), std::int64_t(0));

        buffer.InsertRow(1);
        QCOMPARE(buffer.RowCount(), 4);
        for (int c = 0; c < 3; ++c)
            QCOMPARE(buffer.KindAt(1, c), RecordBuffer::Kind::Null);
        QCOMPARE(buffer.DisplayText(2, 1), QStringLiteral("a much longer text than before"));
        buffer.RemoveRow(0);
        QCOMPARE(buffer.RowCount(), 3);
        QCOMPARE(buffer.KindAt(0, 0), RecordBuffer::Kind::Null);
        QCOMPARE(buffer.IntegerAt(2, 0), std::int64_t(2));
    }
};

QTEST_GUILESS_MAIN(TestRecordBuffer)
#include "tst_recordbuffer.moc"
