#pragma once

// Marks what the shared libraries export: the entry points and the type information of the
// exception classes that the host-side library catches by type. A marked class exports all its
// members; the link's version script lets only its type information leave the library.
#define EZO_EXPORT __attribute__((visibility("default")))
