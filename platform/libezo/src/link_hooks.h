#pragma once

// Calls a Link makes at two points of its life to code that registered for them in this process;
// nothing is registered unless the program asks. Through them a program watches its links' life or
// refuses a link, and the link's code stays the same whoever asks.
namespace tovi {

using LinkHook = void (*)();

// Runs at the start of every Link construction; a hook that throws refuses the construction with
// its exception. Null: nothing runs.
void setConstructionHook(LinkHook hook);
void runConstructionHook();

// Runs at the end of every Link::finalize. Null: nothing runs.
void setFinalizeHook(LinkHook hook);
void runFinalizeHook();

}  // namespace tovi
