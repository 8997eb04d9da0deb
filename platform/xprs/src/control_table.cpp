// The controls this library has, with their names, value types, defaults and ranges: those of the
// link's option catalogue (a link test checks that the two agree) and 8451, the interval of the
// check-time callback, which the link sets directly. Problem controls are numbered 6000 to 6199
// and from 7000 on, pool controls 6200 to 6598, enumerator controls 6600 to 6698.

#include <algorithm>
#include <climits>
#include <iterator>
#include <limits>

#include "control_table.h"

namespace xprs_impl {
namespace {

// The ends of the value type's range stand for an absent bound.
constexpr int kIntMin = INT_MIN;
// This and kIntMin are the widest int bounds. intControlRange also returns this pair for a number
// absent from kIntControls, so a range of kIntMin to kIntMax sets no limit beyond the int type
// itself.
constexpr int kIntMax = INT_MAX;
// Double bounds use the infinities rather than the largest finite double, so a lower of -kInf or
// an upper of kInf admits every finite value. Because comparisons with NaN are false,
// defaultsInRange rejects a NaN default even against infinite bounds.
constexpr double kInf = std::numeric_limits<double>::infinity();

// One numeric control, initialised as an aggregate in field order, so each table entry reads
// number, name, default, lower, upper. The same template serves kIntControls with T = int and
// kDblControls with T = double, which lets find, ascending and defaultsInRange be written once for
// both.
template <typename T>
struct Row {
  // The key every lookup searches on. The static_asserts below require it to rise strictly within
  // its table and to appear in only one of the three tables.
  int number;
  // Points to a string literal, so the pointer stays valid for the whole run; controlName builds a
  // new std::string from it.
  const char* name;
  // What defaultIntControl or defaultDblControl returns for this number. It must satisfy lower <=
  // value <= upper or compilation stops.
  T value;
  // Both bounds are inclusive, since defaultsInRange compares with <=. For example, lpIterLimit
  // (8007) defaults to 2147483647, equal to its upper bound kIntMax, and passes.
  T lower;
  T upper;
};

// A string control carries only a number, a name and a default. It has no bounds, defaultsInRange
// does not check it, and nothing here returns a range for it.
struct TextRow {
  int number;
  const char* name;
  // What defaultStrControl returns. It may be empty, as for 6017 and 6019, so an empty default
  // does not by itself mean the number is unknown.
  const char* value;
};

// Kept in strictly ascending number order because find binary-searches it. A row inserted out of
// order, or one that repeats a number, stops compilation at the static_assert below instead of
// making lookups silently miss. For example, {8011, "presolve", 1, -1, 3} reads as default 1
// within -1 to 3. Every knitro_ row has kIntMin to kIntMax, so intControlRange gives them the same
// bounds it gives an unknown number.
constexpr Row<int> kIntControls[] = {
    {6203, "solnpoolDupPolicy", 0, 0, 3},
    {6601, "solnpoolCullObj", -1, -1, kIntMax},
    {6602, "solnpoolCullDiversity", -1, -1, kIntMax},
    {8004, "extraRows", 0, 0, kIntMax},
    {8005, "extraCols", 0, 0, kIntMax},
    {8006, "extraElems", 0, 0, kIntMax},
    {8007, "lpIterLimit", 2147483647, 0, kIntMax},
    {8009, "lpLog", 100, kIntMin, kIntMax},
    {8010, "scaling", 163, kIntMin, kIntMax},
    {8011, "presolve", 1, -1, 3},
    {8012, "crash", 2, 0, kIntMax},
    {8013, "pricingAlg", 0, -1, 3},
    {8014, "invertFreq", -1, -1, kIntMax},
    {8015, "invertMin", 3, 0, kIntMax},
    {8018, "maxNode", 2147483647, 0, kIntMax},
    {8020, "maxTime", 0, kIntMin, kIntMax},
    {8021, "maxMipSol", 0, 0, kIntMax},
    {8022, "siftPasses", 4, 0, kIntMax},
    {8023, "defaultAlg", 1, 1, 4},
    {8025, "varSelection", -1, -1, 8},
    {8026, "nodeSelection", 4, 1, 5},
    {8027, "backTrack", 3, -1, 12},
    {8028, "mipLog", -100, kIntMin, kIntMax},
    {8034, "maxPageLines", 23, 0, kIntMax},
    {8035, "outputLog", 1, 0, 4},
    {8043, "cacheSize", -1, -1, kIntMax},
    {8044, "crossover", -1, -1, 2},
    {8045, "barIterLimit", 500, 0, kIntMax},
    {8046, "choleskyAlg", -1, -1, kIntMax},
    {8047, "barOutput", 1, 0, 1},
    {8052, "refactor", -1, -1, 1},
    {8053, "barThreads", -1, -1, kIntMax},
    {8060, "crossoverOps", 0, 0, kIntMax},
    {8065, "crossoverThreads", -1, -1, kIntMax},
    {8068, "bigMMethod", 1, 0, 1},
    {8071, "mpsNameLength", 8, 0, kIntMax},
    {8073, "elimFillin", 7, 0, kIntMax},
    {8077, "presolveOps", 511, kIntMin, kIntMax},
    {8078, "mipPresolve", -1, kIntMin, kIntMax},
    {8079, "mipThreads", -1, -1, kIntMax},
    {8080, "barOrder", 0, 0, 3},
    {8082, "breadthFirst", 11, 0, kIntMax},
    {8084, "autoPerturb", 1, 0, 1},
    {8086, "denseColLimit", 0, 0, kIntMax},
    {8093, "refineOps", 19, kIntMin, kIntMax},
    {8094, "lpRefineIterLimit", -1, -1, kIntMax},
    {8095, "mipRefineIterLimit", -1, -1, kIntMax},
    {8097, "dualizeOps", 1, 0, 1},
    {8104, "crossoverIterLimit", 2147483647, 0, kIntMax},
    {8106, "preBasisRed", 0, -1, 1},
    {8107, "preSort", 0, 0, kIntMax},
    {8108, "prePermute", 0, 0, kIntMax},
    {8109, "prePermuteSeed", 1, kIntMin, kIntMax},
    {8112, "maxMemorySoft", 0, 0, kIntMax},
    {8116, "cutFreq", -1, -1, kIntMax},
    {8117, "symSelect", -1, -1, 1},
    {8118, "symmetry", 1, 0, 2},
    {8119, "maxMemoryHard", 0, 0, kIntMax},
    {8125, "miqcpAlg", -1, -1, 1},
    {8126, "qcCuts", -1, -1, kIntMax},
    {8127, "qcRootAlg", -1, -1, 1},
    {8128, "preConvertSeparable", -1, -1, 3},
    {8129, "algAfterNetwork", -1, -1, 3},
    {8130, "trace", 0, 0, kIntMax},
    {8133, "cpuTime", 0, -1, 1},
    {8134, "coverCuts", -1, -1, kIntMax},
    {8135, "gomCuts", -1, -1, kIntMax},
    {8136, "lpFolding", -1, -1, 1},
    {8138, "cutStrategy", -1, -1, 3},
    {8139, "cutDepth", -1, -1, kIntMax},
    {8140, "treeCoverCuts", -1, -1, kIntMax},
    {8141, "treeGomCuts", -1, -1, kIntMax},
    {8142, "cutSelect", -1, kIntMin, kIntMax},
    {8143, "treeCutSelect", -1, kIntMin, kIntMax},
    {8144, "dualize", -1, -1, 1},
    {8145, "dualGradient", -1, -1, 3},
    {8146, "sbIterLimit", -1, -1, kIntMax},
    {8147, "sbBest", -1, -1, kIntMax},
    {8153, "barIndefLimit", 15, 1, kIntMax},
    {8155, "heurFreq", -1, -1, kIntMax},
    {8160, "lnpBest", 50, 0, kIntMax},
    {8161, "lnpIterLimit", -1, -1, kIntMax},
    {8162, "branchChoice", 0, 0, 3},
    {8163, "barRegularize", -1, kIntMin, kIntMax},
    {8164, "sbSelect", -2, -2, kIntMax},
    {8170, "localChoice", 3, 1, 3},
    {8174, "dualStrategy", 1, 0, 5},
    {8175, "l1Cache", -1, -1, kIntMax},
    {8177, "heurDiveStrategy", -1, -1, 18},
    {8180, "barStart", 0, -1, 3},
    {8183, "presolvePasses", 1, 0, kIntMax},
    {8187, "barOrderThreads", 0, 0, kIntMax},
    {8193, "feasibilityPump", -1, -1, 2},
    {8194, "preCoefElim", 2, 0, 2},
    {8195, "preDomCol", -1, -1, 2},
    {8196, "heurSearchFreq", -1, -1, kIntMax},
    {8197, "heurDiveSpeedUp", -1, -2, 4},
    {8198, "sbEstimate", -1, -1, 6},
    {8202, "barCores", -1, -1, kIntMax},
    {8206, "historyCosts", -1, -1, 3},
    {8208, "algAfterCrossover", 1, 1, 4},
    {8211, "barCrash", 4, 0, 6},
    {8215, "heurDiveSoftRounding", -1, -1, 2},
    {8216, "heurSearchRootSelect", 117, 0, kIntMax},
    {8217, "heurSearchTreeSelect", 17, 0, kIntMax},
    {8223, "mps18Compatible", 0, 0, kIntMax},
    {8224, "rootPresolve", -1, -1, 1},
    {8229, "forceOutput", 0, 0, 3},
    {8231, "primalOps", -1, kIntMin, kIntMax},
    {8232, "deterministic", 1, 0, 2},
    {8238, "preProbing", -1, -1, 3},
    {8242, "treeMemoryLimit", 0, 0, kIntMax},
    {8243, "treeCompression", 2, 0, kIntMax},
    {8244, "treeDiagnostics", 7, 0, kIntMax},
    {8245, "maxTreeFileSize", 0, 0, kIntMax},
    {8247, "preCliqueStrategy", -1, -1, kIntMax},
    {8251, "ifCheckConvexity", 1, 0, 1},
    {8252, "primalUnshift", 0, 0, 1},
    {8254, "repairIndefInitEq", 1, 0, 1},
    {8255, "mipRampUp", -1, -1, 1},
    {8257, "maxLocalBacktrack", -1, -1, kIntMax},
    {8258, "userSolHeuristic", -1, -1, 3},
    {8260, "preConvertObjToCons", -1, -1, 2},
    {8265, "forceParallelDual", 0, 0, 1},
    {8266, "backtrackTie", -1, -1, 12},
    {8267, "branchDisj", -1, -1, 3},
    {8270, "mipFracReduce", -1, -1, 3},
    {8274, "concurrentThreads", -1, -1, kIntMax},
    {8275, "maxScaleFactor", 64, 0, 64},
    {8276, "heurThreads", 0, -1, kIntMax},
    {8278, "threads", -1, kIntMin, kIntMax},
    {8280, "heurBeforeLp", -1, -1, 1},
    {8281, "preDomRow", -1, -1, 3},
    {8282, "branchStructural", -1, -1, 1},
    {8284, "quadraticUnshift", -1, -1, 1},
    {8286, "barPresolveOps", 0, 0, kIntMax},
    {8288, "qSimplexOps", 0, 0, kIntMax},
    {8290, "mipRestart", -1, -1, 2},
    {8292, "conflictCuts", -1, -1, 3},
    {8296, "coresPerCpu", -1, -1, kIntMax},
    {8297, "resourceStrategy", 0, 0, 1},
    {8301, "clamping", 0, kIntMin, kIntMax},
    {8302, "sleepOnThreadWait", -1, -1, 1},
    {8307, "preDupRow", -1, -1, 3},
    {8312, "cpuPlatform", -2, -2, 3},
    {8315, "barAlg", -1, -1, 3},
    {8319, "sifting", -1, -1, 1},
    {8326, "lpLogStyle", 1, 0, 1},
    {8328, "randomSeed", 1, kIntMin, kIntMax},
    {8331, "treeQCCuts", -1, -1, kIntMax},
    {8333, "preLinDep", -1, -1, 1},
    {8334, "dualThreads", -1, -1, kIntMax},
    {8336, "preObjCutDetect", 1, 0, 1},
    {8337, "preBndRedQuad", -1, -1, 1},
    {8338, "preBndRedCone", -1, -1, 1},
    {8339, "preComponents", -1, -1, 1},
    {8347, "maxMipTasks", -1, -1, kIntMax},
    {8348, "mipTerminationMethod", 0, 0, 1},
    {8349, "preConeDecomp", -1, -1, 3},
    {8350, "heurForceSpecialObj", 0, 0, 1},
    {8351, "heurSearchRootCutFreq", -1, -1, kIntMax},
    {8353, "preElimQuad", -1, -1, 1},
    {8356, "preImplications", -1, -1, 1},
    {8360, "tunerMethod", -1, -1, 9},
    {8362, "tunerTarget", -1, -1, 10},
    {8363, "tunerThreads", 1, -1, kIntMax},
    {8365, "tunerHistory", 2, 0, 2},
    {8366, "tunerPermute", 0, 0, kIntMax},
    {8370, "tunerVerbose", 1, 0, 1},
    {8372, "tunerOutput", 1, 0, 1},
    {8374, "preAnalyticCenter", -1, -1, 3},
    {8385, "lpFlags", 0, kIntMin, kIntMax},
    {8386, "mipKappaFreq", 0, 0, kIntMax},
    {8387, "objScaleFactor", 0, 0, kIntMax},
    {8389, "treeFileLogInterval", 60, 0, kIntMax},
    {8392, "mipDualReductions", 1, 0, 2},
    {8395, "genConsDualReductions", 1, 0, 1},
    {8398, "barFailIterLimit", 0, 0, kIntMax},
    {8406, "autoScaling", -1, -1, 3},
    {8408, "genConsAbsTransformation", -1, -1, 1},
    {8410, "preFolding", -1, -1, 1},
    {8412, "netStallLimit", -1, -1, kIntMax},
    {8416, "numericalEmphasis", -1, -1, 3},
    {8421, "mipComponents", -1, -1, 1},
    {8422, "mipConcurrentNodes", -1, -1, kIntMax},
    {8423, "mipConcurrentSolves", 0, -1, kIntMax},
    {8424, "outputControls", 1, 0, 1},
    {8425, "siftSwitch", -1, -1, kIntMax},
    {8427, "heurEmphasis", -1, -1, 2},
    {8431, "barRefIter", 0, 0, kIntMax},
    {8435, "siftPresolveOps", -1, -1, kIntMax},
    {8440, "escapeNames", 1, 0, 1},
    {8442, "ioTimeout", 30, 0, kIntMax},
    {8446, "autoCutting", -1, -1, 1},
    {8449, "globalNumInitNLPCuts", -1, -1, kIntMax},
    // The interval of the check-time callback, which the link sets directly.
    {8451, "checkTimeInterval", 0, 0, kIntMax},
    {8457, "multiObjOps", 7, kIntMin, kIntMax},
    {8458, "multiObjLog", 2, 0, 2},
    {8461, "backgroundMaxThreads", -1, -1, kIntMax},
    {8463, "backgroundSelect", -1, -1, 1},
    {8464, "globalLSHeurStrategy", -1, -1, 3},
    {8465, "globalSpatialBranchIfPreferOrig", -1, -1, 2},
    {8470, "preConfiguration", -1, -1, 0},
    {8471, "feasibilityJump", -1, -1, 3},
    {8476, "rltCuts", -1, -1, 1},
    {8477, "heurSearchBackgroundSelect", -1, -1, kIntMax},
    {8478, "alternativeRedCosts", -1, -1, 1},
    {8479, "heurShiftProp", -1, -1, 1},
    {8480, "heurSearchCopyControls", 1, 0, 2},
    {8481, "globalNLPCuts", -1, -1, kIntMax},
    {8482, "globalTreeNLPCuts", -1, -1, kIntMax},
    {8483, "barHGOps", 24, 0, kIntMax},
    {8484, "barHGMaxRestarts", 1250, 0, kIntMax},
    {8486, "mcfCutStrategy", -1, -1, 2},
    {8490, "preRootThreads", -1, -1, kIntMax},
    {8492, "barIterative", -2, -2, kIntMax},
    {8494, "globalPresolveOBBT", -1, -1, 3},
    {8497, "sdpCutStrategy", -1, -1, 3},
    {8505, "deterministicLog", 0, 0, 1},
    {8506, "barHGGPU", 0, 0, 1},
    {8507, "barHGPrecision", -1, -1, 1},
    {8508, "barHGGPUBlockSize", 256, 0, kIntMax},
    {8510, "gpuPlatform", 1, 0, 1},
    {12301, "xslp_algorithm", 166, kIntMin, kIntMax},
    {12302, "xslp_augmentation", 12, kIntMin, kIntMax},
    {12303, "xslp_barLimit", 0, 0, kIntMax},
    {12304, "xslp_cascade", 257, 0, kIntMax},
    {12306, "xslp_cascadeNLimit", 10, 0, kIntMax},
    {12308, "xslp_dampStart", 0, 0, kIntMax},
    {12310, "xslp_cutStrategy", 0, -1, 3},
    {12311, "xslp_deltaZLimit", 0, 0, kIntMax},
    {12314, "xslp_infeasLimit", 3, 0, kIntMax},
    {12315, "xslp_iterLimit", 1000, -1, kIntMax},
    {12316, "xslp_log", 0, -1, 5},
    {12317, "xslp_sameCount", 3, 0, kIntMax},
    {12319, "xslp_sameDamp", 3, 0, kIntMax},
    {12320, "xslp_sbStart", 8, 0, kIntMax},
    {12321, "xslp_xCount", 5, 0, kIntMax},
    {12322, "xslp_xLimit", 100, 0, kIntMax},
    {12329, "xslp_delayUpdateRows", 2, 0, kIntMax},
    {12330, "xslp_autosave", 0, 0, kIntMax},
    {12332, "xslp_analyze", 0, kIntMin, kIntMax},
    {12333, "xslp_oCount", 5, 0, kIntMax},
    {12336, "xslp_mipAlgorithm", 17, kIntMin, kIntMax},
    {12337, "xslp_mipRelaxStepBounds", 15, kIntMin, kIntMax},
    {12338, "xslp_mipFixStepBounds", 0, kIntMin, kIntMax},
    {12339, "xslp_mipIterLimit", 0, 0, kIntMax},
    {12340, "xslp_mipCutOffLimit", 10, 0, kIntMax},
    {12341, "xslp_mipOCount", 5, 0, kIntMax},
    {12343, "xslp_mipDefaultAlgorithm", 3, 1, 5},
    {12344, "xslp_presolve", -1, -1, 2},
    {12346, "xslp_slpLog", 1, 0, kIntMax},
    {12347, "xslp_mipLog", 0, 0, kIntMax},
    {12352, "xslp_solver", -1, -1, 1},
    {12354, "xslp_stopOutOfRange", 0, 0, 1},
    {12356, "xslp_vCount", 0, 0, kIntMax},
    {12357, "xslp_vLimit", 0, 0, kIntMax},
    {12360, "xslp_jacobian", -1, -1, 3},
    {12361, "xslp_hessian", -1, -1, 3},
    {12363, "xslp_multistart_threads", -1, -1, kIntMax},
    {12364, "xslp_multistart_maxSolves", -1, -1, kIntMax},
    {12365, "xslp_multistart_maxTime", 0, 0, kIntMax},
    {12366, "xslp_maxTime", 0, kIntMin, kIntMax},
    {12367, "xslp_scale", 1, 0, 6},
    {12368, "xslp_scaleCount", 0, 0, kIntMax},
    {12369, "xslp_ecfCheck", 1, 0, 2},
    {12370, "xslp_mipCutOffCount", 5, 0, kIntMax},
    {12373, "xslp_derivatives", 1, 0, 1},
    {12374, "xslp_wCount", 0, 0, kIntMax},
    {12376, "xslp_unfinishedLimit", 3, 0, kIntMax},
    {12377, "xslp_convergenceOps", 39935, kIntMin, kIntMax},
    {12378, "xslp_zeroCriterion", 0, kIntMin, kIntMax},
    {12379, "xslp_zeroCriterionStart", 0, 0, kIntMax},
    {12380, "xslp_zeroCriterionCount", 0, 0, kIntMax},
    {12381, "xslp_lsPatternLimit", 0, 0, kIntMax},
    {12382, "xslp_lsIterLimit", 0, 0, kIntMax},
    {12383, "xslp_lsStart", 8, 0, kIntMax},
    {12384, "xslp_penaltyInfoStart", 3, 0, kIntMax},
    {12387, "xslp_filter", 3, kIntMin, kIntMax},
    {12389, "xslp_lsZeroLimit", 5, 0, kIntMax},
    {12392, "xslp_reformulate", 511, 0, kIntMax},
    {12393, "xslp_presolveOps", 2104, kIntMin, kIntMax},
    {12395, "xslp_multistart_log", 0, 0, kIntMax},
    {12396, "xslp_multistart_seed", 0, kIntMin, kIntMax},
    {12397, "xslp_multistart_poolsize", 2, 0, kIntMax},
    {12398, "xslp_postsolve", -1, -1, 1},
    {12399, "xslp_deterministic", 1, 0, 1},
    {12400, "xslp_heurStrategy", -1, -1, 4},
    {12402, "xslp_presolveLevel", 4, 1, 4},
    {12403, "xslp_probing", -1, -1, 5},
    {12405, "xslp_calcThreads", -1, -1, 1},
    {12406, "xslp_threads", -1, -1, kIntMax},
    {12408, "xslp_barCrossOverStart", 0, 0, kIntMax},
    {12409, "xslp_barStallingLimit", 3, 0, kIntMax},
    {12410, "xslp_barStallingObjLimit", 3, 0, kIntMax},
    {12411, "xslp_barStartOps", -1, kIntMin, kIntMax},
    {12412, "xslp_gridHeurSelect", 6, 0, kIntMax},
    {12413, "xslp_findIV", -1, -1, 1},
    {12414, "xslp_linQuadBR", -1, -1, 1},
    {12417, "xslp_nlpSolver", -1, -1, 2},
    {101002, "knitro_honorbnds", 2, kIntMin, kIntMax},
    {101003, "knitro_algorithm", 0, kIntMin, kIntMax},
    {101004, "knitro_bar_murule", 0, kIntMin, kIntMax},
    {101006, "knitro_bar_feasible", 0, kIntMin, kIntMax},
    {101007, "knitro_gradopt", 1, kIntMin, kIntMax},
    {101008, "knitro_hessopt", 0, kIntMin, kIntMax},
    {101009, "knitro_bar_initpt", 0, kIntMin, kIntMax},
    {101013, "knitro_maxcgit", 0, kIntMin, kIntMax},
    {101014, "knitro_maxit", 0, kIntMin, kIntMax},
    {101015, "knitro_outlev", 2, kIntMin, kIntMax},
    {101017, "knitro_scale", 1, kIntMin, kIntMax},
    {101019, "knitro_soc", 1, kIntMin, kIntMax},
    {101038, "knitro_lmsize", 10, kIntMin, kIntMax},
    {101039, "knitro_bar_maxcrossit", 0, kIntMin, kIntMax},
    {101042, "knitro_blasoption", 1, kIntMin, kIntMax},
    {101043, "knitro_bar_maxrefactor", -1, kIntMin, kIntMax},
    {101044, "knitro_bar_maxbacktrack", 3, kIntMin, kIntMax},
    {101049, "knitro_bar_penrule", 0, kIntMin, kIntMax},
    {101050, "knitro_bar_pencons", 0, kIntMin, kIntMax},
    {101057, "knitro_linsolver", 0, kIntMin, kIntMax},
    {101058, "knitro_bar_directinterval", 10, kIntMin, kIntMax},
    {101059, "knitro_presolve", 1, kIntMin, kIntMax},
    {101061, "knitro_bar_switchrule", 0, kIntMin, kIntMax},
    {102001, "knitro_mip_method", 0, kIntMin, kIntMax},
    {102002, "knitro_mip_branchrule", 0, kIntMin, kIntMax},
    {102003, "knitro_mip_selectrule", 0, kIntMin, kIntMax},
    {102010, "knitro_mip_outlevel", 1, kIntMin, kIntMax},
    {102011, "knitro_mip_outinterval", 10, kIntMin, kIntMax},
    {102014, "knitro_mip_implicatns", 1, kIntMin, kIntMax},
    {102015, "knitro_mip_gub_branch", 0, kIntMin, kIntMax},
    {102016, "knitro_mip_knapsack", 1, kIntMin, kIntMax},
    {102017, "knitro_mip_rounding", 0, kIntMin, kIntMax},
    {102018, "knitro_mip_rootalg", 0, kIntMin, kIntMax},
    {102019, "knitro_mip_lpalg", 0, kIntMin, kIntMax},
    {102021, "knitro_mip_maxnodes", 100000, kIntMin, kIntMax},
    {102022, "knitro_mip_heuristic", 0, kIntMin, kIntMax},
    {102023, "knitro_mip_heur_maxit", 100, kIntMin, kIntMax},
    {102026, "knitro_mip_pseudoinit", 0, kIntMin, kIntMax},
    {102027, "knitro_mip_strong_maxit", 1000, kIntMin, kIntMax},
    {102028, "knitro_mip_strong_candlim", 10, kIntMin, kIntMax},
    {102029, "knitro_mip_strong_level", 10, kIntMin, kIntMax},
    {103001, "knitro_par_numthreads", 1, kIntMin, kIntMax},
};

// The same ordering rule holds here. Membership in this table, not the range a number falls in,
// makes a control a double. 8149, 8364 and 8443 sit among numbers whose neighbours are int
// controls, yet controlType reports Double for them and defaultIntControl gives 0 for them.
constexpr Row<double> kDblControls[] = {
    {7001, "matrixTol", 1e-9, 0.0, kInf},
    {7002, "pivotTol", 1e-9, 0.0, kInf},
    {7003, "feasTol", 1e-6, 0.0, kInf},
    {7004, "outputTol", 1e-5, 0.0, kInf},
    {7005, "sosRefTol", 1e-6, 0.0, kInf},
    {7006, "optimalityTol", 1e-6, 0.0, kInf},
    {7007, "etaTol", 1e-13, 0.0, kInf},
    {7008, "relPivotTol", 1e-6, 0.0, kInf},
    {7009, "mipTol", 5e-6, 0.0, kInf},
    {7010, "mipToltarget", 0.0, -kInf, kInf},
    {7011, "barPerturb", 0.0, 0.0, kInf},
    {7012, "mipAddCutoff", -1e-5, -kInf, kInf},
    {7013, "mipAbsCutoff", 0.0, -kInf, kInf},
    {7014, "mipRelCutoff", 0.0001, 0.0, kInf},
    {7015, "pseudoCost", 0.01, 0.0, kInf},
    {7016, "penalty", 0.0, 0.0, kInf},
    {7018, "bigM", 1024.0, 0.0, kInf},
    {7019, "mipAbsStop", 0.0, 0.0, kInf},
    {7020, "mipRelStop", 0.0001, 0.0, kInf},
    {7023, "crossoverAccuracyTol", 1e-6, 0.0, kInf},
    {7024, "primalPerturb", -1.0, -kInf, kInf},
    {7025, "dualPerturb", -1.0, -kInf, kInf},
    {7026, "barObjScale", -1.0, -1.0, kInf},
    {7027, "barRhsScale", -1.0, -1.0, kInf},
    {7032, "choleskyTol", 1e-15, 0.0, kInf},
    {7033, "barGapStop", 0.0, 0.0, kInf},
    {7034, "barDualStop", 0.0, 0.0, kInf},
    {7035, "barPrimalStop", 0.0, 0.0, kInf},
    {7036, "barStepStop", 1e-16, 0.0, kInf},
    {7042, "elimTol", 0.001, 0.0, kInf},
    {7047, "markowitzTol", 0.01, 0.0, kInf},
    {7067, "barLargeBound", 0.0, 0.0, kInf},
    {7069, "ppFactor", 1.0, 0.0, kInf},
    {7073, "barGapTarget", 0.0, 0.0, kInf},
    {7076, "barStartWeight", 0.85, -kInf, kInf},
    {7077, "barFreeScale", 1e-6, 0.0, kInf},
    {7086, "sbEffort", 1.0, 0.0, kInf},
    {7089, "heurDiveRandomize", 0.0, 0.0, 1.0},
    {7090, "heurSearchEffort", 1.0, 0.0, kInf},
    {7091, "cutFactor", -1.0, -1.0, kInf},
    {7097, "eigenvalueTol", 1e-6, 0.0, kInf},
    {7099, "indLinBigM", 100000.0, 0.0, kInf},
    {7100, "treeMemorySavingTarget", 0.4, 0.0, kInf},
    {7102, "indPreLinBigM", 100.0, 0.0, kInf},
    {7105, "relaxTreeMemoryLimit", 0.1, 0.0, kInf},
    {7110, "presolveMaxGrow", 0.1, 0.0, kInf},
    {7120, "maxImpliedBound", 1e8, 0.0, kInf},
    {7121, "feasTolTarget", 0.0, -kInf, kInf},
    {7122, "optimalityTolTarget", 0.0, -kInf, kInf},
    {7124, "preComponentsEffort", 1.0, 0.0, kInf},
    {7127, "lpLogDelay", 1.0, 0.0, kInf},
    {7128, "heurDiveIterLimit", -1.0, -kInf, kInf},
    {7130, "barKernel", 0.0, -kInf, kInf},
    {7132, "feasTolPerturb", 1e-6, 0.0, kInf},
    {7140, "mipRestartGapThreshold", 0.02, 0.0, 1.0},
    {7141, "nodeProbingEffort", 1.0, 0.0, kInf},
    {7143, "inputTol", 0.0, 0.0, kInf},
    {7145, "mipRestartFactor", 1.0, 0.0, kInf},
    {7146, "barObjPerturb", 1e-6, -kInf, kInf},
    {7149, "cpiAlpha", 0.0, -kInf, kInf},
    {7152, "globalSpatialBranchPropagationEffort", -1.0, -1.0, kInf},
    {7153, "globalSpatialBranchCuttingEffort", -1.0, -1.0, 1.0},
    {7154, "globalBoundingBox", 1e6, -kInf, kInf},
    {7158, "timeLimit", 1e20, 0.0, kInf},
    {7159, "solTimeLimit", 1e20, 0.0, kInf},
    {7166, "barHGExtrapolate", 0.15, 0.0, kInf},
    {7167, "workLimit", 1e20, 0.0, kInf},
    {7172, "preRootWorklimit", -1.0, -1.0, kInf},
    {7173, "preRootEffort", -1.0, -2.0, kInf},
    {7177, "barHGRelTol", 0.0, 0.0, kInf},
    {8149, "maxCutTime", 0.0, 0.0, kInf},
    {8364, "tunerMaxTime", 0.0, 0.0, kInf},
    {8443, "maxStallTime", 0.0, 0.0, kInf},
    {12103, "xslp_damp", 1.0, 0.0, 1.0},
    {12104, "xslp_dampExpand", 1.0, 0.0, 1.0},
    {12105, "xslp_dampShrink", 1.0, 0.0, 1.0},
    {12106, "xslp_delta_a", 0.001, 0.0, kInf},
    {12107, "xslp_delta_r", 0.001, 0.0, kInf},
    {12108, "xslp_delta_z", 1e-5, 0.0, kInf},
    {12109, "xslp_deltaCost", 200.0, 0.0, kInf},
    {12110, "xslp_deltaMaxCost", 1e20, 0.0, kInf},
    {12112, "xslp_djTol", 1e-6, 0.0, kInf},
    {12113, "xslp_errorCost", 200.0, 0.0, kInf},
    {12114, "xslp_errorMaxCost", 1e20, 0.0, kInf},
    {12116, "xslp_errorTol_a", 1e-5, 0.0, kInf},
    {12118, "xslp_expand", 2.0, 1.0, kInf},
    {12119, "xslp_infinity", 1e10, 0.0, kInf},
    {12120, "xslp_maxWeight", 100.0, 0.0, kInf},
    {12121, "xslp_minWeight", 0.01, 0.0, kInf},
    {12122, "xslp_shrink", 0.5, 0.0, 1.0},
    {12123, "xslp_zero", 1e-15, 0.0, kInf},
    {12124, "xslp_cTol", -1.0, -kInf, kInf},
    {12125, "xslp_aTol_a", -1.0, -kInf, kInf},
    {12126, "xslp_aTol_r", -1.0, -kInf, kInf},
    {12127, "xslp_mTol_a", -1.0, -kInf, kInf},
    {12128, "xslp_mTol_r", -1.0, -kInf, kInf},
    {12129, "xslp_iTol_a", -1.0, -kInf, kInf},
    {12130, "xslp_iTol_r", -1.0, -kInf, kInf},
    {12131, "xslp_sTol_a", -1.0, -kInf, kInf},
    {12132, "xslp_sTol_r", -1.0, -kInf, kInf},
    {12133, "xslp_mvTol", -1.0, -kInf, kInf},
    {12134, "xslp_xTol_a", -1.0, -kInf, kInf},
    {12135, "xslp_xTol_r", -1.0, -kInf, kInf},
    {12136, "xslp_defaultStepBound", 16.0, 0.0, kInf},
    {12137, "xslp_dampMax", 1.0, 0.0, 1.0},
    {12138, "xslp_dampMin", 1.0, 0.0, 1.0},
    {12139, "xslp_deltaCostFactor", 1.3, 1.0, kInf},
    {12140, "xslp_errorCostFactor", 1.3, 1.0, kInf},
    {12141, "xslp_errorTol_p", 0.0001, 0.0, kInf},
    {12142, "xslp_cascadeTol_PA", 0.01, 0.0, kInf},
    {12143, "xslp_cascadeTol_PR", 0.01, 0.0, kInf},
    {12145, "xslp_defaultIV", 100.0, 0.0, kInf},
    {12150, "xslp_oTol_a", -1.0, -kInf, kInf},
    {12151, "xslp_oTol_r", -1.0, -kInf, kInf},
    {12152, "xslp_delta_x", 1e-6, 0.0, kInf},
    {12157, "xslp_granularity", 4.0, 1.0, kInf},
    {12158, "xslp_mipCutOff_a", 1e-5, 0.0, kInf},
    {12159, "xslp_mipCutOff_r", 1e-5, 0.0, kInf},
    {12160, "xslp_mipOTol_a", 1e-5, 0.0, kInf},
    {12161, "xslp_mipOTol_r", 1e-5, 0.0, kInf},
    {12164, "xslp_memoryFactor", 1.6, 1.0, kInf},
    {12165, "xslp_validationTol_a", 1e-5, 0.0, kInf},
    {12166, "xslp_validationTol_r", 1e-5, 0.0, kInf},
    {12169, "xslp_escalation", 1.25, 1.0, kInf},
    {12170, "xslp_objToPenaltyCost", 0.0, 0.0, kInf},
    {12171, "xslp_shrinkBias", 0.0, -kInf, kInf},
    {12172, "xslp_feasTolTarget", 0.0, 0.0, kInf},
    {12173, "xslp_optimalityTolTarget", 0.0, 0.0, kInf},
    {12174, "xslp_delta_infinity", 1e15, 0.0, kInf},
    {12175, "xslp_primalIntegralRef", 1e20, -kInf, kInf},
    {12176, "xslp_primalIntegralAlpha", 0.0, 0.0, kInf},
    {12177, "xslp_vTol_a", -1.0, -kInf, kInf},
    {12178, "xslp_vTol_r", -1.0, -kInf, kInf},
    {12180, "xslp_eTol_a", 0.0001, -kInf, kInf},
    {12181, "xslp_eTol_r", 0.0001, -kInf, kInf},
    {12182, "xslp_evTol_a", -1.0, -kInf, kInf},
    {12183, "xslp_evTol_r", -1.0, -kInf, kInf},
    {12184, "xslp_delta_zero", -1.0, -kInf, kInf},
    {12185, "xslp_minSBFactor", 1.0, 0.0, kInf},
    {12186, "xslp_clampValidationTol_a", 1e-6, 0.0, kInf},
    {12187, "xslp_clampValidationTol_r", 1e-6, 0.0, kInf},
    {12188, "xslp_clampShrink", 0.3, 0.0, 1.0},
    {12189, "xslp_ecfTol_a", -1.0, -kInf, kInf},
    {12190, "xslp_ecfTol_r", -1.0, -kInf, kInf},
    {12191, "xslp_wTol_a", -1.0, -kInf, kInf},
    {12192, "xslp_wTol_r", -1.0, -kInf, kInf},
    {12193, "xslp_presolveZero", 1e-9, 0.0, kInf},
    {12194, "xslp_matrixTol", 0.0, 0.0, kInf},
    {12195, "xslp_dRFixRange", 0.1, 0.0, kInf},
    {12196, "xslp_dRColTol", 1e-6, 0.0, kInf},
    {12197, "xslp_meritLambda", 0.0, 0.0, kInf},
    {12198, "xslp_mipErrorTol_a", 0.0, 0.0, kInf},
    {12199, "xslp_mipErrorTol_r", 0.0, 0.0, kInf},
    {12200, "xslp_cdTol_a", 1e-8, 0.0, kInf},
    {12201, "xslp_cdTol_r", 1e-8, 0.0, kInf},
    {12202, "xslp_enforceMaxCost", 1e11, 0.0, kInf},
    {12203, "xslp_enforceCostShrink", 1e-5, 0.0, 1.0},
    {12204, "xslp_msMaxBoundRange", 1000.0, 0.0, kInf},
    {12205, "xslp_validationTol_k", 1e-5, 0.0, kInf},
    {12206, "xslp_presolve_elimTol", 0.001, 0.0, kInf},
    {12208, "xslp_dRColDJTol", 0.0, 0.0, kInf},
    {12209, "xslp_validationTarget_r", 1e-6, 0.0, kInf},
    {12210, "xslp_validationTarget_k", 1e-6, 0.0, kInf},
    {12211, "xslp_validationFactor", 0.001, 0.0, kInf},
    {12212, "xslp_barStallingTol", 0.05, 0.0, kInf},
    {12213, "xslp_objThreshold", 1e15, -kInf, kInf},
    {12214, "xslp_boundThreshold", 1e10, 0.0, kInf},
    {101020, "knitro_delta", 1.0, -kInf, kInf},
    {101021, "knitro_bar_feasmodetol", 0.0001, -kInf, kInf},
    {101022, "knitro_feastol", 1e-6, -kInf, kInf},
    {101023, "knitro_feastolabs", 0.0, -kInf, kInf},
    {101025, "knitro_bar_initmu", 0.1, -kInf, kInf},
    {101026, "knitro_objrange", 1e20, -kInf, kInf},
    {101027, "knitro_opttol", 1e-6, -kInf, kInf},
    {101028, "knitro_opttolabs", 0.0, -kInf, kInf},
    {101030, "knitro_xtol", 1e-15, -kInf, kInf},
    {101056, "knitro_infeastol", 1e-8, -kInf, kInf},
    {101060, "knitro_presolve_tol", 1e-6, -kInf, kInf},
    {102004, "knitro_mip_intgapabs", 1e-6, -kInf, kInf},
    {102005, "knitro_mip_intgaprel", 1e-6, -kInf, kInf},
};

// Kept ascending like the numeric tables. The ascending check applies to TextRow too, because it
// reads only the number field.
constexpr TextRow kStrControls[] = {
    {6017, "tunerMethodFile", ""},
    {6018, "tunerOutputPath", "tuneroutput"},
    {6019, "tunerSessionName", ""},
    {12474, "xslp_iterFallbackOps", ""},
};

// True when each row's number is strictly greater than the one before it. adjacent_find returns
// the first pair that breaks this, so reaching the end means no pair does. Numbers 8004, 8005,
// 8005 stop at the repeated pair and give false. The standard algorithms used here and below are
// constexpr from C++20, which lets these checks run at compile time.
template <typename R, std::size_t N>
constexpr bool ascending(const R (&rows)[N]) {
  return std::adjacent_find(std::begin(rows), std::end(rows), [](const auto& a, const auto& b) {
           // Using >= rather than > makes a repeated number fail as well as a descending one.
           return a.number >= b.number;
         }) == std::end(rows);
}

// Binary search for the row with this number. It returns a pointer into the static table, or
// nullptr when the number is absent, so every caller tests the result. In kStrControls, 6018 lands
// on its own row and is returned. 6020 lands on 12474 and gives nullptr, and 20000 runs past the
// end and gives nullptr.
template <typename R, std::size_t N>
constexpr const R* find(const R (&rows)[N], int number) {
  // The comparator takes the row first and the searched number second, the argument order
  // lower_bound uses. It yields the first row whose number is not less than the target.
  const auto* it = std::lower_bound(std::begin(rows), std::end(rows), number,
                                    [](const auto& row, int n) { return row.number < n; });
  // The end test comes first because dereferencing the end iterator would read past the array. A
  // row found with a larger number means the target is absent.
  return it != std::end(rows) && it->number == number ? it : nullptr;
}

// Every number has one type.
template <typename R, typename S, std::size_t N, std::size_t M>
constexpr bool disjoint(const R (&a)[N], const S (&b)[M]) {
  // For each row of a, this binary-searches b, so it depends on b already being ascending, which
  // the first static_assert ensures. Overlap is symmetric, so testing each pair of tables once
  // covers both directions.
  return std::none_of(std::begin(a), std::end(a),
                      [&](const auto& row) { return find(b, row.number) != nullptr; });
}

// Every default lies in its range.
template <typename T, std::size_t N>
constexpr bool defaultsInRange(const Row<T> (&rows)[N]) {
  // A default lying on either bound passes. For example, preConfiguration (8470) defaults to -1
  // with range -1 to 0. A default of 3 there would stop compilation.
  return std::all_of(std::begin(rows), std::end(rows), [](const auto& row) {
    // For an int row bounded by kIntMin and kIntMax this cannot fail, so it constrains only rows
    // with narrower bounds and double rows whose default might be NaN.
    return row.lower <= row.value && row.value <= row.upper;
  });
}

// These checks run at compile time. A table edit that breaks the ordering, gives a number two
// types, or puts a default outside its bounds is refused by the compiler instead of producing
// wrong lookups at run time.
static_assert(ascending(kIntControls) && ascending(kDblControls) && ascending(kStrControls));
// Because no number is in two tables, controlType and controlName get the same answer whatever
// order they search the tables in.
static_assert(disjoint(kIntControls, kDblControls) && disjoint(kIntControls, kStrControls) &&
              disjoint(kDblControls, kStrControls));
// kStrControls is left out because TextRow has no bounds to check.
static_assert(defaultsInRange(kIntControls) && defaultsInRange(kDblControls));

}  // namespace

// Searches the tables in turn, with at most three binary searches. std::nullopt marks a number
// found in none of them. The default and range lookups below cannot show this, because their
// fallbacks are ordinary values a real control could also have.
std::optional<ControlType> controlType(int control) {
  if (find(kIntControls, control) != nullptr) {
    return ControlType::Int;
  }
  if (find(kDblControls, control) != nullptr) {
    return ControlType::Double;
  }
  if (find(kStrControls, control) != nullptr) {
    return ControlType::String;
  }
  return std::nullopt;
}

// Returns a copy of the matching row's name. A number in no table gives the empty string, which no
// row uses as its name, so an empty result means the number is unknown.
std::string controlName(int control) {
  if (const auto* row = find(kIntControls, control)) {
    return row->name;
  }
  if (const auto* row = find(kDblControls, control)) {
    return row->name;
  }
  if (const auto* row = find(kStrControls, control)) {
    return row->name;
  }
  return "";
}

// Searches only kIntControls. A double or string control such as 7001 gets 0 here, just as an
// unknown number does, so the result alone cannot tell these apart from an int control whose
// default is 0.
int defaultIntControl(int control) {
  const auto* row = find(kIntControls, control);
  return row != nullptr ? row->value : 0;
}

// Likewise 0.0 for any number absent from kDblControls, including int controls such as 8004.
double defaultDblControl(int control) {
  const auto* row = find(kDblControls, control);
  return row != nullptr ? row->value : 0.0;
}

// Both arms of the conditional are C strings converted to std::string. The empty fallback equals
// the real default of 6017 and 6019, so the result cannot separate those from an unknown number.
std::string defaultStrControl(int control) {
  const auto* row = find(kStrControls, control);
  return row != nullptr ? row->value : "";
}

// A known int control gets its inclusive bounds; for example, 8011 gives -1 to 3. Any other number
// gets kIntMin to kIntMax, so every int value passes a check against it.
ControlRange<int> intControlRange(int control) {
  const auto* row = find(kIntControls, control);
  return row != nullptr ? ControlRange<int>{row->lower, row->upper}
                        : ControlRange<int>{kIntMin, kIntMax};
}

// A known double control gets its bounds; for example, xslp_damp (12103) gives 0.0 to 1.0. Any
// other number gets -kInf to kInf, which every finite value satisfies.
ControlRange<double> dblControlRange(int control) {
  const auto* row = find(kDblControls, control);
  return row != nullptr ? ControlRange<double>{row->lower, row->upper}
                        : ControlRange<double>{-kInf, kInf};
}

}  // namespace xprs_impl
