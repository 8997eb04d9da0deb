#pragma once

// What the host-side library exports: its link classes. Everything else, the framework it is
// built from included, stays hidden.
#define TOVI_EXPORT __attribute__((visibility("default")))
