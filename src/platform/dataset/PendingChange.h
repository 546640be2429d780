#pragma once

#include <QVariant>
#include <algorithm>
#include <optional>
#include <vector>

// One change of one row of a client-side result, waiting to be written to the database.
struct PendingChange {
    enum class Operation { Insert, Update, Delete };

    Operation operation = Operation::Update;
    int row = -1;                                 // in the client-side result
    std::vector<QVariant> original;               // by loaded column, as read (NULL for a new row)
    std::vector<std::optional<QVariant>> changed; // by loaded column: the new value of a changed cell

    bool Modified() const
    {
        return std::any_of(changed.begin(), changed.end(), [](const auto& v) { return v.has_value(); });
    }
};
