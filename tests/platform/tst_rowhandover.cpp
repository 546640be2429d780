// What a load's thread and the window's thread share, on its own and through the threaded rows
// that the backends read with: batches in order, a stop that reaches the side that waits, an
// end that wakes the side that waits, and a dropped load that is never waited for.

#include "platform/core/Exceptions.h"
#include "platform/sql/RowHandover.h"
#include "platform/sql/ThreadedRows.h"

#include <QElapsedTimer>
#include <QTest>
#include <atomic>
#include <functional>
#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Far longer than any of these waits takes when it is woken as it should be.
constexpr auto Forever = 20s;
// What a woken side may take at most, on a busy machine under a sanitizer.
constexpr qint64 PromptMs = 5000;

// A batch of one row holding value.
std::unique_ptr<RecordBuffer> OneRow(RowHandover& handover, qint64 value)
{
    std::unique_ptr<RecordBuffer> rows = handover.EmptyRows(1);
    rows->AppendInteger(value);
    return rows;
}

// Delivers batches of one row each, numbered from 0, until the handover is stopped, inside a
// read that a stop cancels; cancels counts the calls.
qint64 DeliverUntilStopped(RowHandover& handover, std::atomic<int>& delivered, std::atomic<int>& cancels)
{
    const Cancellable cancellable(handover, [&cancels] { ++cancels; });
    qint64 value = 0;
    while (handover.Deliver(OneRow(handover, value), 0)) {
        ++value;
        ++delivered;
    }
    return value;
}

// A count that another thread raises, once it has stopped rising for a while; 0 if it does not
// stop within a few seconds.
int Settled(const std::atomic<int>& count)
{
    QElapsedTimer timer;
    timer.start();
    for (int last = -1; timer.elapsed() < PromptMs; std::this_thread::sleep_for(100ms)) {
        if (count > 0 && count == last)
            return last;
        last = count;
    }
    return 0;
}

// A load's thread that a failed check leaves behind stopped, not waiting for ever.
class LoadThread {
public:
    LoadThread(RowHandover& handover, std::function<void()> run) : handover_(handover), thread_(std::move(run)) { }
    ~LoadThread()
    {
        handover_.Stop();
        thread_.join();
    }

private:
    RowHandover& handover_;
    std::thread thread_;
};

} // namespace

class TestRowHandover : public QObject {
    Q_OBJECT

private slots:
    // Batches come out in the order they went in, with the changes seen when each was read,
    // and the buffers given back are filled again; the end comes after the last batch.
    void batchesInOrderThenTheEnd()
    {
        RowHandover handover;
        constexpr int Batches = 200;
        const LoadThread load(handover, [&handover] {
            for (qint64 i = 0; i < Batches && handover.Deliver(OneRow(handover, i), i / 10); ++i) { }
            handover.End(EDatabaseError(QStringLiteral("ended")));
        });
        qint64 next = 0;
        while (!handover.Drained()) {
            RowHandover::Batch batch = handover.Take(Forever);
            if (!batch.rows)
                continue;
            QCOMPARE(batch.rows->RowCount(), 1);
            QCOMPARE(batch.rows->IntegerAt(0, 0), next);
            QCOMPARE(batch.changes, next / 10);
            ++next;
            handover.Recycle(std::move(batch.rows));
        }
        QCOMPARE(next, qint64(Batches));
        QCOMPARE(handover.Error()->Message(), QStringLiteral("ended"));
    }

    // The load's thread waits while the window has enough batches ahead; a stop wakes it, cuts
    // the read it is in short, and drops the batches not taken. Once the read is over, a stop
    // reaches nothing.
    void stopWhileTheLoadWaits()
    {
        RowHandover handover;
        std::atomic<int> delivered = 0;
        std::atomic<int> cancels = 0;
        std::promise<qint64> done;
        std::future<qint64> stopped = done.get_future();
        const LoadThread load(handover, [&] { done.set_value(DeliverUntilStopped(handover, delivered, cancels)); });
        const int ahead = Settled(delivered);
        QVERIFY(ahead > 0);
        QVERIFY(stopped.wait_for(0ms) == std::future_status::timeout);
        QElapsedTimer timer;
        timer.start();
        handover.Stop();
        QVERIFY(stopped.wait_for(Forever) == std::future_status::ready);
        QVERIFY2(timer.elapsed() < PromptMs, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(stopped.get(), qint64(ahead));
        QCOMPARE(cancels.load(), 1);
        QVERIFY(!handover.Take(0ms).rows);
        handover.Stop();
        QCOMPARE(cancels.load(), 1);
    }

    // The window waits for rows; the load's thread ends without any, or stops: the window is
    // woken at once, not at the end of its wait, and hears how the load ended.
    void endWhileTheWindowWaits()
    {
        RowHandover handover;
        const LoadThread load(handover, [&handover] {
            std::this_thread::sleep_for(100ms);
            handover.End(std::nullopt);
        });
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!handover.Take(Forever).rows);
        QVERIFY2(timer.elapsed() < PromptMs, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(handover.Drained());
        QVERIFY(!handover.Error());
    }

    // Rows come out of the threaded rows in order, every batch of them before the error that
    // ended the read, which the window's thread raises in its own words.
    void threadedRowsGiveEveryRowThenTheError()
    {
        constexpr int Rows = 1000;
        ThreadedRows rows({ResultColumn {QStringLiteral("n")}},
            [](RowHandover& handover) {
                for (qint64 i = 0; i < Rows; ++i)
                    if (!handover.Deliver(OneRow(handover, i), 0))
                        return;
                throw EDatabaseError(QStringLiteral("disk"));
            },
            [](const EDatabaseError& e) { return EDatabaseError(QStringLiteral("raised: ") + e.Message()); });
        RecordBuffer buffer;
        buffer.Reset(1);
        QString error;
        try {
            while (rows.Fetch(buffer, 64)) { }
        } catch (const EDatabaseError& e) {
            error = e.Message();
        }
        QCOMPARE(error, QStringLiteral("raised: disk"));
        QCOMPARE(buffer.RowCount(), Rows);
        for (int row = 0; row < Rows; ++row)
            QCOMPARE(buffer.IntegerAt(row, 0), qint64(row));
    }

    // Threaded rows dropped while their thread waits for the window: the window does not wait,
    // and the thread's read is cut short and ends by itself.
    void droppedThreadedRowsAreNeverWaitedFor()
    {
        std::atomic<int> delivered = 0;
        std::atomic<int> cancels = 0;
        std::atomic<bool> ended = false;
        QElapsedTimer timer;
        {
            ThreadedRows rows({ResultColumn {QStringLiteral("n")}},
                [&](RowHandover& handover) {
                    DeliverUntilStopped(handover, delivered, cancels);
                    ended = true;
                },
                [](const EDatabaseError& e) { return e; });
            QVERIFY(Settled(delivered) > 0); // until it waits for the window
            timer.start();
        }
        QVERIFY2(timer.elapsed() < PromptMs, qPrintable(QString::number(timer.elapsed())));
        QTRY_VERIFY(ended);
        QCOMPARE(cancels.load(), 1);
    }
};

QTEST_GUILESS_MAIN(TestRowHandover)
#include "tst_rowhandover.moc"
