// The four C functions through which the host reaches the link, and what runs when the library
// is loaded and unloaded.
#include "tovi/entry_points.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

#include "dvn/adder/function_tokens.h"
#include "dvn/options/option_infos.h"
#include "dvn/solver/data.h"
#include "dvn/solver/solver.h"
#include "dvn/xpress/xpress_prob.h"
#include "ezo/util/export.h"
#include "tovi/link.h"
#include "tovi/result_code.h"

namespace {

// One call of the link's definition: enable a plug-in (no name) or name a plug-in attribute.
struct DefinitionStep {
  int number;
  const char* name;
};

// The plug-ins the link enables and the names the host gives their attributes, in call order.
constexpr DefinitionStep kDefinitionSteps[] = {
    {1, nullptr},
    {1, "mipcleanup"},
    {2, "fixoptfile"},
    {3, nullptr},
    {4, "multobj"},
    {5, "objnabstol"},
    {6, "objnreltol"},
    {4, nullptr},
    {8, nullptr},
    {9, nullptr},
    {17, "miptrace"},
    {18, "miptracenode"},
    {19, "miptracetime"},
    {20, "miptraceincumbent"},
    {10, nullptr},
    {21, "mipstopexpr"},
    {22, "mipstopexprnodestep"},
    {23, "mipstopexprtimestep"},
    {24, "mipstopexprsolutiontol"},
    {25, "mipstopexprverbosity"},
    {2, nullptr},
};

tovi::LinkDef linkDefinition() {
  tovi::LinkDef definition;
  for (const DefinitionStep& step : kDefinitionSteps) {
    if (step.name == nullptr) {
      definition.enable(static_cast<tovi::LinkDef::Plugin>(step.number));
    } else {
      definition.setName(static_cast<tovi::LinkDef::PluginAttrib>(step.number), step.name);
    }
  }
  return definition;
}

// At most msgLen - 1 characters and always a terminating zero; nothing without room.
void copyMessage(const char* text, char* msg, int msgLen) {
  if (msg == nullptr || msgLen <= 0) {
    return;
  }
  const std::size_t length = std::min(std::strlen(text), static_cast<std::size_t>(msgLen - 1));
  std::memcpy(msg, text, length);
  msg[length] = '\0';
}

// Builds the solver, its problem state and the link in storage that dvnFree releases.
tovi::Link* createLink() {
  void* storage = ::operator new(sizeof(tovi::Link));
  try {
    auto solver = std::make_shared<dvn::Solver>();
    solver->data = std::make_shared<dvn::Data>();
    solver->data->xprob = std::make_shared<dvn::XpressProb>();
    return new (storage) tovi::Link(std::move(solver), linkDefinition());
  } catch (...) {
    ::operator delete(storage);
    throw;
  }
}

__attribute__((constructor)) void onLoad() {
  dvn::initOptionInfos();
  tovi::Link::initialize();
  dvn::initFunctionTokenTable();
}

__attribute__((destructor)) void onUnload() {
  tovi::Link::finalize();
}

}  // namespace

// Nothing escapes into the C caller: a failure of any kind becomes the result 1 and a message.
extern "C" EZO_EXPORT int dvnCreate(tovi::Link** out, char* msg, int msgLen) {
  try {
    if (out == nullptr) {
      throw std::invalid_argument("dvnCreate: no place to store the link.");
    }
    *out = createLink();
    return 0;
  } catch (const std::exception& e) {
    copyMessage(e.what(), msg, msgLen);
  } catch (...) {
    copyMessage("dvnCreate: unknown failure.", msg, msgLen);
  }
  return 1;
}

extern "C" EZO_EXPORT void dvnFree(tovi::Link** link) {
  if (link == nullptr) {
    return;
  }
  if (*link != nullptr) {
    (*link)->~Link();
    ::operator delete(*link);
  }
  *link = nullptr;
}

// A null link is refused rather than followed.
extern "C" EZO_EXPORT int dvnReadyAPI(tovi::Link* link, kelRec* model) {
  return link == nullptr ? tovi::kNotReady : link->readyAPI(model);
}

extern "C" EZO_EXPORT int dvnCallSolver(tovi::Link* link) {
  return link == nullptr ? tovi::kNotReady : link->callSolver();
}
