/*
 * Checks three static helpers of Application: the title made from an executable's path, the full
 * stop added to an error text, and the catching of exceptions in Dispatch. The first two run from
 * tables, where Qt Test feeds the rows of each _data slot one by one to the slot of the same name.
 */
#include "platform/core/Application.h"
#include "platform/core/Exceptions.h"
#include "support/TestSupport.h"

#include <QTest>

class TestApplication : public QObject {
    Q_OBJECT
private slots:
    void title_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("capitals") << "C:/bin/VIEWER.EXE" << "Viewer";
        // The title ends at the first dot, not the last one.
        QTest::newRow("several dots") << "/opt/Dict.View.tar.gz" << "Dict";
        QTest::newRow("first letter keeps its case") << "/usr/bin/dictview" << "dictview";
        // The first letter stays as it is and the rest turns to lower case.
        QTest::newRow("mixed case") << "/usr/bin/DictView" << "Dictview";
        QTest::newRow("one letter") << "/usr/bin/x.exe" << "x";
        QTest::newRow("cyrillic") << "/usr/bin/СЛОВАРЬ.exe" << "Словарь";
    }
    void title()
    {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(Application::TitleFromExecutable(path), title);
    }

    void fullStop_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "Cannot open file ConFile" << "Cannot open file ConFile.";
        QTest::newRow("digit") << "error 42" << "error 42.";
        // A colon and a question mark do not count as an ending, so they get a full stop too.
        QTest::newRow("colon") << "reason:" << "reason:.";
        QTest::newRow("question mark") << "what?" << "what?.";
        QTest::newRow("cyrillic letter") << "Ошибка" << "Ошибка.";
        // From here on the text comes back unchanged, and an empty one stays empty.
        QTest::newRow("full stop") << "done." << "done.";
        QTest::newRow("exclamation") << "stop!" << "stop!";
        QTest::newRow("parenthesis") << "(x)" << "(x)";
        QTest::newRow("comma") << "a," << "a,";
        QTest::newRow("hyphen") << "a-" << "a-";
        QTest::newRow("blank") << "a " << "a ";
        QTest::newRow("line break") << "a\n" << "a\n";
        QTest::newRow("empty") << "" << "";
    }
    void fullStop()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(Application::ErrorBoxText(message), shown);
    }

    // Every kind of error reaches the box, except the silent one, and nothing escapes.
    void dispatchReportsEscapingErrors()
    {
        TestSupport::ErrorBoxCapture box;
        Application::Dispatch([] { throw EDatabaseError("ADOQuery2: Cannot perform this operation on a closed dataset"); });
        Application::Dispatch([] { throw EAbort(); });
        Application::Dispatch([] { throw 42; });
        Application::Dispatch([] {});
        // Four calls leave two texts: the database error with its full stop, and an empty one for
        // the thrown int, which carries no message. EAbort and the normal return add none.
        QCOMPARE(box.Texts(), QStringList({"ADOQuery2: Cannot perform this operation on a closed dataset.", ""}));
    }
};

QTEST_MAIN(TestApplication)
#include "tst_application.moc"
