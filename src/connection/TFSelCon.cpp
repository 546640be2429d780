#include "connection/TFSelCon.h"

#include "app/TMainForm.h"
#include "connection/CredentialStore.h"
#include "connection/PresetFile.h"
#include "platform/core/Application.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <functional>

TFSelCon* FSelCon = nullptr;

namespace {

// A preset shows its data source and user only: the text before its second ";", so that a
// password held in the third field is never on screen.
QString DisplayedPresetText(const QByteArray& line)
{
    const qsizetype first = line.indexOf(';');
    const qsizetype second = first < 0 ? -1 : line.indexOf(';', first + 1);
    return QString::fromUtf8(second < 0 ? line : line.left(second));
}

// An empty password field stands for the password kept in the credential store.
QString PresetPassword(const PresetFields& fields)
{
    if (!fields.password->isEmpty())
        return QString::fromUtf8(*fields.password);
    return LookUpPassword(QString::fromUtf8(*fields.tns), QString::fromUtf8(*fields.user)).value_or(QString());
}

bool IsTypedCharacter(const QKeyEvent* event)
{
    const QString text = event->text();
    return !text.isEmpty() && text.front().isPrint();
}

// Typing into the preset drop-down completes the text to the first preset whose displayed
// text begins with it, in any letter case, and chooses that preset.
class PresetTypeAhead : public QObject {
public:
    PresetTypeAhead(QComboBox* box, std::function<void()> onChoice)
        : QObject(box), box_(box), onChoice_(std::move(onChoice))
    {
        // Keys reach the combo box, which holds the focus for its edit part and hands them
        // on to it directly, past any filter on the edit part.
        box_->installEventFilter(this);
        // Qt's combo box would also choose the item whose text equals the edit text when the
        // focus leaves it; leaving the drop-down is no choice.
        QObject::disconnect(box_->lineEdit(), SIGNAL(editingFinished()), box_, nullptr);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter in the drop-down neither chooses the typed text nor presses the button.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            return true;
        if (key->key() == Qt::Key_Backspace) {
            forgetChoice();
            return false;
        }
        return IsTypedCharacter(key) && complete(key->text());
    }

private:
    int findItem(const QString& searchText) const
    {
        for (int i = 0; i < box_->count(); ++i) {
            if (box_->itemText(i).startsWith(searchText, Qt::CaseInsensitive))
                return i;
        }
        return -1;
    }

    bool complete(const QString& typed)
    {
        QLineEdit* edit = box_->lineEdit();
        const QString kept = edit->hasSelectedText() ? edit->text().left(edit->selectionStart()) : edit->text();
        const QString searchText = kept + typed;
        const int found = findItem(searchText);
        if (found < 0)
            return false;
        const bool changed = found != box_->currentIndex();
        box_->setCurrentIndex(found);
        const QString rest = box_->itemText(found).mid(searchText.size());
        edit->setText(searchText + rest);
        edit->setSelection(searchText.size(), rest.size());
        if (changed)
            onChoice_();
        return true;
    }

    // Clearing the combo box's choice would also clear its text, which backspace only edits.
    void forgetChoice()
    {
        QLineEdit* edit = box_->lineEdit();
        const QString text = edit->text();
        const int selectionStart = edit->selectionStart();
        const int selectionLength = edit->selectedText().size();
        const int cursor = edit->cursorPosition();
        box_->setCurrentIndex(-1);
        edit->setText(text);
        if (selectionLength > 0)
            edit->setSelection(selectionStart, selectionLength);
        else
            edit->setCursorPosition(cursor);
    }

    QComboBox* box_;
    std::function<void()> onChoice_;
};

} // namespace

TFSelCon::TFSelCon(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FSelCon"));
    setWindowTitle(QStringLiteral("Параметры соединения"));
    // The layout was made for an 11-pixel "MS Sans Serif"; where that face is missing, a
    // sans-serif face of the same size stands in.
    QFont face(QStringLiteral("MS Sans Serif"));
    face.setStyleHint(QFont::SansSerif);
    face.setPixelSize(11);
    setFont(face);
    createControls();
    bindEvents();
    setFixedSize(249, 121);
    move(192, 107);
}

TFSelCon::~TFSelCon() = default;

void TFSelCon::createControls()
{
    auto place = [this](QWidget* w, const char* name, int left, int top, int width, int height) {
        w->setObjectName(QLatin1String(name));
        w->setGeometry(left, top, width, height);
    };
    Label1 = new QLabel(QStringLiteral("ТНС"), this);
    place(Label1, "Label1", 8, 0, 22, 13);
    Label2 = new QLabel(QStringLiteral("Пользователь"), this);
    place(Label2, "Label2", 8, 24, 73, 13);
    Label3 = new QLabel(QStringLiteral("Пароль"), this);
    place(Label3, "Label3", 8, 48, 38, 13);
    // A label is as wide as its caption in whatever face it is drawn.
    for (QLabel* label : {Label1, Label2, Label3})
        label->adjustSize();
    tns = new QComboBox(this);
    tns->setEditable(true);
    tns->setInsertPolicy(QComboBox::NoInsert);
    place(tns, "tns", 104, 0, 145, 21);
    id = new QLineEdit(this);
    place(id, "id", 104, 24, 145, 21);
    pas = new QLineEdit(this);
    pas->setEchoMode(QLineEdit::Password);
    place(pas, "pas", 104, 48, 145, 21);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    // Completion is our own (PresetTypeAhead): Qt's completer would not choose the item.
    ComboBox1->setCompleter(nullptr);
    place(ComboBox1, "ComboBox1", 0, 72, 249, 21);
    Button1 = new QPushButton(QStringLiteral("Принять"), this);
    // Neither default nor auto-default: Enter presses it only while it has the focus.
    Button1->setAutoDefault(false);
    Button1->setDefault(false);
    place(Button1, "Button1", 0, 96, 249, 25);
    setTabOrder(Button1, tns);
    setTabOrder(tns, id);
    setTabOrder(id, pas);
    setTabOrder(pas, ComboBox1);
    Button1->setFocus();
}

void TFSelCon::bindEvents()
{
    using Application::Dispatch;
    connect(Button1, &QPushButton::clicked, this, [this] { Dispatch([this] { Button1Click(); }); });
    // activated: a choice by the user, with the mouse or the arrow keys, never by the program.
    connect(ComboBox1, &QComboBox::activated, this, [this] { Dispatch([this] { ComboBox1Select(); }); });
    new PresetTypeAhead(ComboBox1, [this] { Dispatch([this] { ComboBox1Select(); }); });
}

int TFSelCon::ShowModal()
{
    // Like the owner of a modal dialog, the window that was active gets the activation back;
    // the dialog has no parent that the window system would hand it to.
    const QPointer<QWidget> previouslyActive = QApplication::activeWindow();
    exec();
    if (previouslyActive)
        previouslyActive->activateWindow();
    return mrCancel;
}

void TFSelCon::showEvent(QShowEvent* event)
{
    // A spontaneous show is the window system restoring the dialog, not a new showing.
    if (!event->spontaneous())
        Application::Dispatch([this] { FormShow(); });
    QDialog::showEvent(event);
}

void TFSelCon::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Cancel)) {
        event->ignore();
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && Button1->hasFocus()) {
        Button1->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFSelCon::FormShow()
{
    const PresetLines lines = ReadPresetLines(MainForm->ConFileName);
    const QString editText = ComboBox1->currentText();
    ComboBox1->clear();
    for (const QByteArray& line : lines)
        ComboBox1->addItem(DisplayedPresetText(line), line);
    // Filling chose the first item; a fresh list has no choice, and the edit part keeps its text.
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(editText);
}

void TFSelCon::ComboBox1Select()
{
    const PresetFields fields = SplitPresetLine(ComboBox1->currentData().toByteArray());
    if (fields.tns)
        tns->setEditText(QString::fromUtf8(*fields.tns));
    if (fields.user)
        id->setText(QString::fromUtf8(*fields.user));
    if (fields.password)
        pas->setText(PresetPassword(fields));
    copyBoxesToSharedState();
}

void TFSelCon::Button1Click()
{
    copyBoxesToSharedState();
    close();
}

void TFSelCon::copyBoxesToSharedState()
{
    MainForm->ConTns = tns->currentText();
    MainForm->ConUser = id->text();
    MainForm->ConPas = pas->text();
}
