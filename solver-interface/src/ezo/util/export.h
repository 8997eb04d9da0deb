#pragma once

// Marks what the shared libraries export: the entry points and the type information of the
// exception classes that the host-side library catches by type.
#define EZO_EXPORT __attribute__((visibility("default")))
