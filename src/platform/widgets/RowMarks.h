#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

class QPalette;

// Rows of a grid that something found wrong, each with its text: the model paints them on a
// warning background and shows the text as the row's tooltip.
class RowMarks {
public:
    // A second mark on the same row goes on a line of its own.
    void Mark(int row, const QString& text);
    bool IsEmpty() const { return texts_.isEmpty(); }
    QString Text(int row) const { return texts_.value(row); }

    // The background and tooltip roles of a marked row; nothing for other rows and roles.
    QVariant Data(int row, int role) const;

    // A warm tint of the palette's own base, dark on a dark theme and light on a light one, so
    // that the palette's text stays readable on it.
    static QColor WarningBackground(const QPalette& palette);

private:
    QHash<int, QString> texts_;
};
