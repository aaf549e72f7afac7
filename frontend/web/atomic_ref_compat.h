// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Debian's emscripten 3.1.6 ships a C++ library without std::atomic_ref, which the core and the
// hardware use for the bytes that the window thread reads while the processor runs. The page
// runs on one thread; this stand-in, made of the compiler's atomic built-ins, gives the same
// loads and stores. The web build includes it ahead of every source; elsewhere it adds nothing.
#include <atomic>

#if !defined(__cpp_lib_atomic_ref)
namespace std {
template <class T>
struct atomic_ref {
    explicit atomic_ref(T& object) : object_(&object) {}
    T load(memory_order order = memory_order_seq_cst) const {
        return __atomic_load_n(object_, static_cast<int>(order));
    }
    void store(T value, memory_order order = memory_order_seq_cst) const {
        __atomic_store_n(object_, value, static_cast<int>(order));
    }

private:
    T* object_;
};
}  // namespace std
#endif
