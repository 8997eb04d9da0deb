#pragma once

namespace host {

// Sets up the process heap for a solve: called once, first thing in main.
void prepareHeap();

}  // namespace host
