#include "platform/core/Application.h"

#include "platform/core/Exceptions.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QWidget>
#include <cstdlib>
#include <malloc.h>

namespace Application {

namespace {

QString& TitleStorage()
{
    static QString title;
    return title;
}

void ShowErrorBox(const QString& caption, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

ErrorSink& Sink()
{
    static ErrorSink sink = ShowErrorBox;
    return sink;
}

struct Commands {
    unsigned long long last = 0;
    unsigned long long running = 0;
    int depth = 0;
};

thread_local Commands commands;

} // namespace

unsigned long long RunningCommand()
{
    return commands.running;
}

CommandScope::CommandScope()
{
    if (commands.depth++ == 0)
        commands.running = ++commands.last;
}

CommandScope::~CommandScope()
{
    if (--commands.depth == 0)
        commands.running = 0;
}

QString TitleFromExecutable(const QString& path)
{
    QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return name;
}

QString ErrorBoxText(const QString& message)
{
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}

void MapLargeAllocations()
{
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
}

void MergeFreedBlocks()
{
    // A block too big for the small-block caches and too small to be mapped on its own: asking
    // for it merges the pool's freed blocks, freeing it trims the pool's top. Through a
    // volatile pointer, so that the pair is not optimised away.
    void* volatile block = std::malloc(size_t(64) << 10);
    std::free(block);
}

void SetTitle(const QString& title)
{
    TitleStorage() = title;
}

const QString& Title()
{
    return TitleStorage();
}

void SetErrorSink(ErrorSink sink)
{
    Sink() = sink ? std::move(sink) : ErrorSink(ShowErrorBox);
}

void ShowException(std::exception_ptr error)
{
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    QString message;
    try {
        std::rethrow_exception(error);
    } catch (const EAbort&) {
        return;
    } catch (const Exception& e) {
        message = e.Message();
    } catch (...) {
    }
    Sink()(Title(), ErrorBoxText(message));
}

} // namespace Application
