#include "app/TMainForm.h"
#include "connection/CredentialStore.h"
#include "connection/TFSelCon.h"
#include "support/TestSupport.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

using TestSupport::MainWindowFixture;

// The connection dialog as start-up creates it, driven with keys and the mouse offscreen.
class TestFSelCon : public QObject {
    Q_OBJECT
    std::unique_ptr<MainWindowFixture> window_;
    TestSupport::ErrorBoxCapture errorBox_;

    static void WriteConFile(const QByteArray& bytes)
    {
        QFile file("ConFile");
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write ConFile");
    }

    static void Show()
    {
        FSelCon->show();
        if (!QTest::qWaitForWindowExposed(FSelCon))
            qWarning("dialog not exposed");
    }

    static QStringList Boxes() { return {FSelCon->tns->currentText(), FSelCon->id->text(), FSelCon->pas->text()}; }
    static QStringList Shared() { return {MainForm->ConTns, MainForm->ConUser, MainForm->ConPas}; }

    static QStringList Items()
    {
        QStringList items;
        for (int i = 0; i < FSelCon->ComboBox1->count(); ++i)
            items << FSelCon->ComboBox1->itemText(i);
        return items;
    }

    // Keys go where the user's keys go: to the combo box, which holds the focus for its edit part.
    static void Type(const QString& text) { QTest::keyClicks(FSelCon->ComboBox1, text); }

    static void SetShared(const QString& tns, const QString& user, const QString& password)
    {
        MainForm->ConTns = tns;
        MainForm->ConUser = user;
        MainForm->ConPas = password;
    }

private slots:
    // Each case starts the program afresh, in the fixture's working directory of its own.
    void init()
    {
        window_ = std::make_unique<MainWindowFixture>("old-db", "old-user", "old-pw");
        errorBox_.Clear();
    }
    void cleanup() { window_.reset(); }

    void itemsShowDataSourceAndUserOnly()
    {
        WriteConFile("db;scott;tiger;\r\n"
                     "db;scott;tiger\n"
                     "\n"
                     "single;\r"
                     "none\r\n"
                     ";user;pw;");
        Show();
        QCOMPARE(Items(), QStringList({"db;scott", "db;scott", "", "single;", "none", ";user"}));
        QCOMPARE(FSelCon->ComboBox1->itemData(0).toByteArray(), QByteArray("db;scott;tiger;"));
        QCOMPARE(FSelCon->ComboBox1->currentIndex(), -1);
        QCOMPARE(FSelCon->focusWidget(), FSelCon->Button1);
    }

    // The dialog is hidden, not destroyed: every showing reads the file again, and an
    // unreadable file is reported while the earlier items and the edit text stay.
    void everyShowingReadsTheFile()
    {
        WriteConFile("a;b;;\r\n");
        Show();
        FSelCon->ComboBox1->setEditText("typed");
        FSelCon->close();
        WriteConFile("a;b;;\r\nc;d;;\r\n");
        Show();
        QCOMPARE(Items(), QStringList({"a;b", "c;d"}));
        QCOMPARE(FSelCon->ComboBox1->currentText(), QString("typed"));
        FSelCon->close();
        QVERIFY(QFile::remove("ConFile"));
        Show();
        QVERIFY(FSelCon->isVisible());
        QCOMPARE(errorBox_.Texts(), QStringList{"Cannot open file ConFile."});
        QCOMPARE(Items(), QStringList({"a;b", "c;d"}));
    }

    void choosingAPresetAppliesItsFields_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("three fields") << QByteArray("db;scott;tiger;") << QStringList{"db", "scott", "tiger"};
        QTest::newRow("password without final ;") << QByteArray("db;scott;tiger") << QStringList{"db", "scott", "old-pw"};
        QTest::newRow("single ;") << QByteArray("db;") << QStringList{"db", "old-user", "old-pw"};
        QTest::newRow("no ;") << QByteArray("db") << QStringList{"old-db", "old-user", "old-pw"};
        QTest::newRow("empty preset") << QByteArray() << QStringList{"old-db", "old-user", "old-pw"};
        QTest::newRow("leading ;") << QByteArray(";scott;pw;") << QStringList{"", "scott", "pw"};
        QTest::newRow("more than three") << QByteArray("a;b;c;d;") << QStringList{"a", "b", "c"};
        QTest::newRow("empty password, none stored")
            << QByteArray("dialog-db;nobody-stored;;") << QStringList{"dialog-db", "nobody-stored", ""};
        QTest::newRow("UTF-8") << QByteArray("\xd0\x91\xd0\x94;\xd0\xaf;;") << QStringList{"БД", "Я", ""};
    }
    // Chosen with the arrow key, as a user would from the keyboard.
    void choosingAPresetAppliesItsFields()
    {
        QFETCH(QByteArray, line);
        QFETCH(QStringList, boxes);
        WriteConFile(line + "\r\n");
        Show();
        SetShared("shared-db", "shared-user", "shared-pw");
        QTest::keyClick(FSelCon->ComboBox1, Qt::Key_Down);
        QCOMPARE(FSelCon->ComboBox1->currentIndex(), 0);
        QCOMPARE(Boxes(), boxes);
        QCOMPARE(Shared(), boxes);
        QVERIFY(FSelCon->isVisible());
    }

    void choosingWithTheMouse()
    {
        WriteConFile("a;b;;\r\nc;d;pw;\r\n");
        Show();
        QComboBox* box = FSelCon->ComboBox1;
        box->showPopup();
        QAbstractItemView* list = box->view();
        QVERIFY(QTest::qWaitForWindowExposed(list->window()));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
        QCOMPARE(box->currentText(), QString("c;d"));
        QCOMPARE(Shared(), QStringList({"c", "d", "pw"}));
    }

    void presetWithoutPasswordTakesTheStoredOne()
    {
        if (!TestSupport::RequireKeyring())
            return;
        StorePassword("dialog-db", "stored-user", "from the store");
        WriteConFile("dialog-db;stored-user;;\r\n");
        Show();
        QTest::keyClick(FSelCon->ComboBox1, Qt::Key_Down);
        QCOMPARE(Boxes(), QStringList({"dialog-db", "stored-user", "from the store"}));
        QCOMPARE(Shared(), Boxes());
    }

    void typingCompletesAndChoosesInAnyLetterCase()
    {
        WriteConFile("alpha;u;a-pw;\r\nPROD;scott;p1;\r\nprod2;x;p2;\r\n");
        Show();
        QLineEdit* edit = FSelCon->ComboBox1->lineEdit();
        Type("p");
        QCOMPARE(edit->text(), QString("pROD;scott"));
        QCOMPARE(edit->selectedText(), QString("ROD;scott"));
        QCOMPARE(Shared(), QStringList({"PROD", "scott", "p1"}));

        // Completing to the item already chosen applies nothing again.
        FSelCon->pas->setText("edited");
        Type("r");
        QCOMPARE(edit->text(), QString("prOD;scott"));
        QCOMPARE(FSelCon->pas->text(), QString("edited"));

        Type("od2");
        QCOMPARE(edit->text(), QString("prod2;x"));
        QCOMPARE(Shared(), QStringList({"prod2", "x", "p2"}));

        // Backspace only edits and forgets the choice, so completing again applies again.
        FSelCon->pas->setText("edited");
        QTest::keyClick(FSelCon->ComboBox1, Qt::Key_Backspace);
        QCOMPARE(FSelCon->ComboBox1->currentIndex(), -1);
        QCOMPARE(edit->text(), QString("prod2"));
        QCOMPARE(FSelCon->pas->text(), QString("edited"));
        Type(";");
        QCOMPARE(FSelCon->pas->text(), QString("p2"));

        // Text that completes to no preset is typed as usual and changes nothing else.
        SetShared("s1", "s2", "s3");
        edit->setText("prod2;x");
        Type("q");
        QCOMPARE(edit->text(), QString("prod2;xq"));
        QCOMPARE(Shared(), QStringList({"s1", "s2", "s3"}));
    }

    void acceptCopiesTheBoxesAndCloses()
    {
        WriteConFile("");
        QTimer::singleShot(0, [] {
            FSelCon->id->setText("typed-user");
            FSelCon->Button1->click();
        });
        QCOMPARE(FSelCon->ShowModal(), TFSelCon::mrCancel);
        QCOMPARE(Shared(), QStringList({"old-db", "typed-user", "old-pw"}));
    }

    void closeBoxCopiesNothing()
    {
        WriteConFile("a;b;c;\r\n");
        SetShared("s1", "s2", "s3");
        QTimer::singleShot(0, [] {
            FSelCon->id->setText("typed, no preset");
            FSelCon->close();
        });
        QCOMPARE(FSelCon->ShowModal(), TFSelCon::mrCancel);
        QCOMPARE(Shared(), QStringList({"s1", "s2", "s3"}));

        QTimer::singleShot(0, [] {
            QTest::keyClick(FSelCon->ComboBox1, Qt::Key_Down);
            FSelCon->id->setText("edited after the choice");
            FSelCon->close();
        });
        FSelCon->ShowModal();
        QCOMPARE(Shared(), QStringList({"a", "b", "c"}));
    }

    // Escape never closes the dialog, and Enter presses the button only where it has the
    // focus: also on a later showing, when the focus was left in a box.
    void keyboard()
    {
        WriteConFile("a;b;c;\r\n");
        Show();
        QVERIFY(QTest::qWaitForWindowActive(FSelCon));
        QCOMPARE(QApplication::focusWidget(), FSelCon->Button1);
        for (QWidget* w : std::initializer_list<QWidget*>{FSelCon->Button1, FSelCon->id, FSelCon->ComboBox1})
            QTest::keyClick(w, Qt::Key_Escape);
        QVERIFY(FSelCon->isVisible());
        FSelCon->id->setFocus();
        FSelCon->close();

        Show();
        QVERIFY(QTest::qWaitForWindowActive(FSelCon));
        QCOMPARE(QApplication::focusWidget(), FSelCon->id);
        SetShared("s1", "s2", "s3");
        // Text equal to a preset's, yet not chosen: neither Enter nor leaving the box chooses it.
        FSelCon->ComboBox1->setEditText("a;b");
        for (QWidget* w : std::initializer_list<QWidget*>{FSelCon->tns, FSelCon->id, FSelCon->pas,
                                                          FSelCon->ComboBox1}) {
            w->setFocus();
            QTest::keyClick(w, Qt::Key_Return);
        }
        QVERIFY(FSelCon->isVisible());
        QCOMPARE(Shared(), QStringList({"s1", "s2", "s3"}));
        FSelCon->Button1->setFocus();
        QTest::keyClick(FSelCon->Button1, Qt::Key_Return);
        QVERIFY(!FSelCon->isVisible());
        QCOMPARE(Shared(), QStringList({"old-db", "old-user", "old-pw"}));
    }
};

QTEST_MAIN(TestFSelCon)
#include "tst_fselcon.moc"
