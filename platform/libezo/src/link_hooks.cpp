// The hooks a Link runs at its construction and at finalize, held here until a program sets them.
#include "link_hooks.h"

#include <atomic>

namespace tovi {

namespace {

std::atomic<LinkHook> constructionHook{nullptr};
std::atomic<LinkHook> finalizeHook{nullptr};

void run(const std::atomic<LinkHook>& hook) {
  if (LinkHook call = hook.load()) {
    call();
  }
}

}  // namespace

void setConstructionHook(LinkHook hook) {
  constructionHook = hook;
}

void runConstructionHook() {
  run(constructionHook);
}

void setFinalizeHook(LinkHook hook) {
  finalizeHook = hook;
}

void runFinalizeHook() {
  run(finalizeHook);
}

}  // namespace tovi
