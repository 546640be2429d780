#pragma once

#include <QString>
#include <optional>

// A table name goes into a statement only as a plain identifier, optionally qualified by
// one schema: one or two parts joined by a single ".", each part letters (Latin or
// Cyrillic), digits, "_", "$" and "#", beginning with a letter. Blanks around the name, as
// a fixed-width column pads it, are ignored. Anything else could change what the
// statement does, so it is refused.
//
// Returns the name without its outer blanks, or nothing when the rule refuses it.
std::optional<QString> ApplyTableNameRule(const QString& name);
