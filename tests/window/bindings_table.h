// bindings_table.h - the binding table as rows the window tests compare with expected ones.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "bindings.h"

struct Bound {
    int32_t key, action;
    bool operator==(const Bound &) const = default;
};

inline std::ostream &operator<<(std::ostream &out, const Bound &b) { return out << b.key << ":" << b.action; }

inline std::vector<Bound> table() {
    std::vector<Bound> rows;
    for (int i = 0; i < sdl_bindings_count(); i++)
        rows.push_back({sdl_bindings_get(i)->key, sdl_bindings_get(i)->action});
    return rows;
}
