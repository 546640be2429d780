#pragma once

#include <QString>
#include <exception>

// The error kinds that commands raise and the one top-level handler reports.
class Exception : public std::exception {
public:
    explicit Exception(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
    const QString& Message() const { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

// Silent: the top-level handler drops it without a box.
class EAbort : public Exception {
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) {}
};

// Raised by the data-access layer, carrying the driver's own text and, where the driver gave
// one, its code (SQLSTATEs, or SQLite's result code): the code tells a lost connection apart.
class EDatabaseError : public Exception {
public:
    explicit EDatabaseError(QString message, QString code = {}) : Exception(std::move(message)), code_(std::move(code)) {}
    const QString& Code() const { return code_; }

private:
    QString code_;
};

// A value that cannot be read in the asked form (a text read as an integer).
class EConvertError : public Exception {
public:
    using Exception::Exception;
};
