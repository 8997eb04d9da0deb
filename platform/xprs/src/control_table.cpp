// The controls this library has, with their value types and defaults: those of the link's option
// catalogue (a link test checks that the two agree) and 8451, the interval of the check-time
// callback, which the link sets directly. Problem controls are numbered 6000 to 6199 and from 7000
// on, pool controls 6200 to 6598, enumerator controls 6600 to 6698.

#include <algorithm>
#include <iterator>

#include "control_table.h"

namespace xprs_impl {
namespace {

template <typename T>
struct Row {
  int number;
  T value;
};

constexpr Row<int> kIntControls[] = {
    {6203, 0},           // solnpoolDupPolicy
    {6601, -1},          // solnpoolCullObj
    {6602, -1},          // solnpoolCullDiversity
    {8004, 0},           // extraRows
    {8005, 0},           // extraCols
    {8006, 0},           // extraElems
    {8007, 2147483647},  // lpIterLimit
    {8009, 100},         // lpLog
    {8010, 163},         // scaling
    {8011, 1},           // presolve
    {8012, 2},           // crash
    {8013, 0},           // pricingAlg
    {8014, -1},          // invertFreq
    {8015, 3},           // invertMin
    {8018, 2147483647},  // maxNode
    {8020, 0},           // maxTime
    {8021, 0},           // maxMipSol
    {8022, 4},           // siftPasses
    {8023, 1},           // defaultAlg
    {8025, -1},          // varSelection
    {8026, 4},           // nodeSelection
    {8027, 3},           // backTrack
    {8028, -100},        // mipLog
    {8034, 23},          // maxPageLines
    {8035, 1},           // outputLog
    {8043, -1},          // cacheSize
    {8044, -1},          // crossover
    {8045, 500},         // barIterLimit
    {8046, -1},          // choleskyAlg
    {8047, 1},           // barOutput
    {8052, -1},          // refactor
    {8053, -1},          // barThreads
    {8060, 0},           // crossoverOps
    {8065, -1},          // crossoverThreads
    {8068, 1},           // bigMMethod
    {8071, 8},           // mpsNameLength
    {8073, 7},           // elimFillin
    {8077, 511},         // presolveOps
    {8078, -1},          // mipPresolve
    {8079, -1},          // mipThreads
    {8080, 0},           // barOrder
    {8082, 11},          // breadthFirst
    {8084, 1},           // autoPerturb
    {8086, 0},           // denseColLimit
    {8093, 19},          // refineOps
    {8094, -1},          // lpRefineIterLimit
    {8095, -1},          // mipRefineIterLimit
    {8097, 1},           // dualizeOps
    {8104, 2147483647},  // crossoverIterLimit
    {8106, 0},           // preBasisRed
    {8107, 0},           // preSort
    {8108, 0},           // prePermute
    {8109, 1},           // prePermuteSeed
    {8112, 0},           // maxMemorySoft
    {8116, -1},          // cutFreq
    {8117, -1},          // symSelect
    {8118, 1},           // symmetry
    {8119, 0},           // maxMemoryHard
    {8125, -1},          // miqcpAlg
    {8126, -1},          // qcCuts
    {8127, -1},          // qcRootAlg
    {8128, -1},          // preConvertSeparable
    {8129, -1},          // algAfterNetwork
    {8130, 0},           // trace
    {8133, 0},           // cpuTime
    {8134, -1},          // coverCuts
    {8135, -1},          // gomCuts
    {8136, -1},          // lpFolding
    {8138, -1},          // cutStrategy
    {8139, -1},          // cutDepth
    {8140, -1},          // treeCoverCuts
    {8141, -1},          // treeGomCuts
    {8142, -1},          // cutSelect
    {8143, -1},          // treeCutSelect
    {8144, -1},          // dualize
    {8145, -1},          // dualGradient
    {8146, -1},          // sbIterLimit
    {8147, -1},          // sbBest
    {8153, 15},          // barIndefLimit
    {8155, -1},          // heurFreq
    {8160, 50},          // lnpBest
    {8161, -1},          // lnpIterLimit
    {8162, 0},           // branchChoice
    {8163, -1},          // barRegularize
    {8164, -2},          // sbSelect
    {8170, 3},           // localChoice
    {8174, 1},           // dualStrategy
    {8175, -1},          // l1Cache
    {8177, -1},          // heurDiveStrategy
    {8180, 0},           // barStart
    {8183, 1},           // presolvePasses
    {8187, 0},           // barOrderThreads
    {8193, -1},          // feasibilityPump
    {8194, 2},           // preCoefElim
    {8195, -1},          // preDomCol
    {8196, -1},          // heurSearchFreq
    {8197, -1},          // heurDiveSpeedUp
    {8198, -1},          // sbEstimate
    {8202, -1},          // barCores
    {8206, -1},          // historyCosts
    {8208, 1},           // algAfterCrossover
    {8211, 4},           // barCrash
    {8215, -1},          // heurDiveSoftRounding
    {8216, 117},         // heurSearchRootSelect
    {8217, 17},          // heurSearchTreeSelect
    {8223, 0},           // mps18Compatible
    {8224, -1},          // rootPresolve
    {8229, 0},           // forceOutput
    {8231, -1},          // primalOps
    {8232, 1},           // deterministic
    {8238, -1},          // preProbing
    {8242, 0},           // treeMemoryLimit
    {8243, 2},           // treeCompression
    {8244, 7},           // treeDiagnostics
    {8245, 0},           // maxTreeFileSize
    {8247, -1},          // preCliqueStrategy
    {8251, 1},           // ifCheckConvexity
    {8252, 0},           // primalUnshift
    {8254, 1},           // repairIndefInitEq
    {8255, -1},          // mipRampUp
    {8257, -1},          // maxLocalBacktrack
    {8258, -1},          // userSolHeuristic
    {8260, -1},          // preConvertObjToCons
    {8265, 0},           // forceParallelDual
    {8266, -1},          // backtrackTie
    {8267, -1},          // branchDisj
    {8270, -1},          // mipFracReduce
    {8274, -1},          // concurrentThreads
    {8275, 64},          // maxScaleFactor
    {8276, 0},           // heurThreads
    {8278, -1},          // threads
    {8280, -1},          // heurBeforeLp
    {8281, -1},          // preDomRow
    {8282, -1},          // branchStructural
    {8284, -1},          // quadraticUnshift
    {8286, 0},           // barPresolveOps
    {8288, 0},           // qSimplexOps
    {8290, -1},          // mipRestart
    {8292, -1},          // conflictCuts
    {8296, -1},          // coresPerCpu
    {8297, 0},           // resourceStrategy
    {8301, 0},           // clamping
    {8302, -1},          // sleepOnThreadWait
    {8307, -1},          // preDupRow
    {8312, -2},          // cpuPlatform
    {8315, -1},          // barAlg
    {8319, -1},          // sifting
    {8326, 1},           // lpLogStyle
    {8328, 1},           // randomSeed
    {8331, -1},          // treeQCCuts
    {8333, -1},          // preLinDep
    {8334, -1},          // dualThreads
    {8336, 1},           // preObjCutDetect
    {8337, -1},          // preBndRedQuad
    {8338, -1},          // preBndRedCone
    {8339, -1},          // preComponents
    {8347, -1},          // maxMipTasks
    {8348, 0},           // mipTerminationMethod
    {8349, -1},          // preConeDecomp
    {8350, 0},           // heurForceSpecialObj
    {8351, -1},          // heurSearchRootCutFreq
    {8353, -1},          // preElimQuad
    {8356, -1},          // preImplications
    {8360, -1},          // tunerMethod
    {8362, -1},          // tunerTarget
    {8363, 1},           // tunerThreads
    {8365, 2},           // tunerHistory
    {8366, 0},           // tunerPermute
    {8370, 1},           // tunerVerbose
    {8372, 1},           // tunerOutput
    {8374, -1},          // preAnalyticCenter
    {8385, 0},           // lpFlags
    {8386, 0},           // mipKappaFreq
    {8387, 0},           // objScaleFactor
    {8389, 60},          // treeFileLogInterval
    {8392, 1},           // mipDualReductions
    {8395, 1},           // genConsDualReductions
    {8398, 0},           // barFailIterLimit
    {8406, -1},          // autoScaling
    {8408, -1},          // genConsAbsTransformation
    {8410, -1},          // preFolding
    {8412, -1},          // netStallLimit
    {8416, -1},          // numericalEmphasis
    {8421, -1},          // mipComponents
    {8422, -1},          // mipConcurrentNodes
    {8423, 0},           // mipConcurrentSolves
    {8424, 1},           // outputControls
    {8425, -1},          // siftSwitch
    {8427, -1},          // heurEmphasis
    {8431, 0},           // barRefIter
    {8435, -1},          // siftPresolveOps
    {8440, 1},           // escapeNames
    {8442, 30},          // ioTimeout
    {8446, -1},          // autoCutting
    {8449, -1},          // globalNumInitNLPCuts
    {8451, 0},           // checkTimeInterval: the link sets it for its check-time callback
    {8457, 7},           // multiObjOps
    {8458, 2},           // multiObjLog
    {8461, -1},          // backgroundMaxThreads
    {8463, -1},          // backgroundSelect
    {8464, -1},          // globalLSHeurStrategy
    {8465, -1},          // globalSpatialBranchIfPreferOrig
    {8470, -1},          // preConfiguration
    {8471, -1},          // feasibilityJump
    {8476, -1},          // rltCuts
    {8477, -1},          // heurSearchBackgroundSelect
    {8478, -1},          // alternativeRedCosts
    {8479, -1},          // heurShiftProp
    {8480, 1},           // heurSearchCopyControls
    {8481, -1},          // globalNLPCuts
    {8482, -1},          // globalTreeNLPCuts
    {8483, 24},          // barHGOps
    {8484, 1250},        // barHGMaxRestarts
    {8486, -1},          // mcfCutStrategy
    {8490, -1},          // preRootThreads
    {8492, -2},          // barIterative
    {8494, -1},          // globalPresolveOBBT
    {8497, -1},          // sdpCutStrategy
    {8505, 0},           // deterministicLog
    {8506, 0},           // barHGGPU
    {8507, -1},          // barHGPrecision
    {8508, 256},         // barHGGPUBlockSize
    {8510, 1},           // gpuPlatform
    {12301, 166},        // xslp_algorithm
    {12302, 12},         // xslp_augmentation
    {12303, 0},          // xslp_barLimit
    {12304, 257},        // xslp_cascade
    {12306, 10},         // xslp_cascadeNLimit
    {12308, 0},          // xslp_dampStart
    {12310, 0},          // xslp_cutStrategy
    {12311, 0},          // xslp_deltaZLimit
    {12314, 3},          // xslp_infeasLimit
    {12315, 1000},       // xslp_iterLimit
    {12316, 0},          // xslp_log
    {12317, 3},          // xslp_sameCount
    {12319, 3},          // xslp_sameDamp
    {12320, 8},          // xslp_sbStart
    {12321, 5},          // xslp_xCount
    {12322, 100},        // xslp_xLimit
    {12329, 2},          // xslp_delayUpdateRows
    {12330, 0},          // xslp_autosave
    {12332, 0},          // xslp_analyze
    {12333, 5},          // xslp_oCount
    {12336, 17},         // xslp_mipAlgorithm
    {12337, 15},         // xslp_mipRelaxStepBounds
    {12338, 0},          // xslp_mipFixStepBounds
    {12339, 0},          // xslp_mipIterLimit
    {12340, 10},         // xslp_mipCutOffLimit
    {12341, 5},          // xslp_mipOCount
    {12343, 3},          // xslp_mipDefaultAlgorithm
    {12344, -1},         // xslp_presolve
    {12346, 1},          // xslp_slpLog
    {12347, 0},          // xslp_mipLog
    {12352, -1},         // xslp_solver
    {12354, 0},          // xslp_stopOutOfRange
    {12356, 0},          // xslp_vCount
    {12357, 0},          // xslp_vLimit
    {12360, -1},         // xslp_jacobian
    {12361, -1},         // xslp_hessian
    {12363, -1},         // xslp_multistart_threads
    {12364, -1},         // xslp_multistart_maxSolves
    {12365, 0},          // xslp_multistart_maxTime
    {12366, 0},          // xslp_maxTime
    {12367, 1},          // xslp_scale
    {12368, 0},          // xslp_scaleCount
    {12369, 1},          // xslp_ecfCheck
    {12370, 5},          // xslp_mipCutOffCount
    {12373, 1},          // xslp_derivatives
    {12374, 0},          // xslp_wCount
    {12376, 3},          // xslp_unfinishedLimit
    {12377, 39935},      // xslp_convergenceOps
    {12378, 0},          // xslp_zeroCriterion
    {12379, 0},          // xslp_zeroCriterionStart
    {12380, 0},          // xslp_zeroCriterionCount
    {12381, 0},          // xslp_lsPatternLimit
    {12382, 0},          // xslp_lsIterLimit
    {12383, 8},          // xslp_lsStart
    {12384, 3},          // xslp_penaltyInfoStart
    {12387, 3},          // xslp_filter
    {12389, 5},          // xslp_lsZeroLimit
    {12392, 511},        // xslp_reformulate
    {12393, 2104},       // xslp_presolveOps
    {12395, 0},          // xslp_multistart_log
    {12396, 0},          // xslp_multistart_seed
    {12397, 2},          // xslp_multistart_poolsize
    {12398, -1},         // xslp_postsolve
    {12399, 1},          // xslp_deterministic
    {12400, -1},         // xslp_heurStrategy
    {12402, 4},          // xslp_presolveLevel
    {12403, -1},         // xslp_probing
    {12405, -1},         // xslp_calcThreads
    {12406, -1},         // xslp_threads
    {12408, 0},          // xslp_barCrossOverStart
    {12409, 3},          // xslp_barStallingLimit
    {12410, 3},          // xslp_barStallingObjLimit
    {12411, -1},         // xslp_barStartOps
    {12412, 6},          // xslp_gridHeurSelect
    {12413, -1},         // xslp_findIV
    {12414, -1},         // xslp_linQuadBR
    {12417, -1},         // xslp_nlpSolver
    {101002, 2},         // knitro_honorbnds
    {101003, 0},         // knitro_algorithm
    {101004, 0},         // knitro_bar_murule
    {101006, 0},         // knitro_bar_feasible
    {101007, 1},         // knitro_gradopt
    {101008, 0},         // knitro_hessopt
    {101009, 0},         // knitro_bar_initpt
    {101013, 0},         // knitro_maxcgit
    {101014, 0},         // knitro_maxit
    {101015, 2},         // knitro_outlev
    {101017, 1},         // knitro_scale
    {101019, 1},         // knitro_soc
    {101038, 10},        // knitro_lmsize
    {101039, 0},         // knitro_bar_maxcrossit
    {101042, 1},         // knitro_blasoption
    {101043, -1},        // knitro_bar_maxrefactor
    {101044, 3},         // knitro_bar_maxbacktrack
    {101049, 0},         // knitro_bar_penrule
    {101050, 0},         // knitro_bar_pencons
    {101057, 0},         // knitro_linsolver
    {101058, 10},        // knitro_bar_directinterval
    {101059, 1},         // knitro_presolve
    {101061, 0},         // knitro_bar_switchrule
    {102001, 0},         // knitro_mip_method
    {102002, 0},         // knitro_mip_branchrule
    {102003, 0},         // knitro_mip_selectrule
    {102010, 1},         // knitro_mip_outlevel
    {102011, 10},        // knitro_mip_outinterval
    {102014, 1},         // knitro_mip_implicatns
    {102015, 0},         // knitro_mip_gub_branch
    {102016, 1},         // knitro_mip_knapsack
    {102017, 0},         // knitro_mip_rounding
    {102018, 0},         // knitro_mip_rootalg
    {102019, 0},         // knitro_mip_lpalg
    {102021, 100000},    // knitro_mip_maxnodes
    {102022, 0},         // knitro_mip_heuristic
    {102023, 100},       // knitro_mip_heur_maxit
    {102026, 0},         // knitro_mip_pseudoinit
    {102027, 1000},      // knitro_mip_strong_maxit
    {102028, 10},        // knitro_mip_strong_candlim
    {102029, 10},        // knitro_mip_strong_level
    {103001, 1},         // knitro_par_numthreads
};

constexpr Row<double> kDblControls[] = {
    {7001, 1e-9},      // matrixTol
    {7002, 1e-9},      // pivotTol
    {7003, 1e-6},      // feasTol
    {7004, 1e-5},      // outputTol
    {7005, 1e-6},      // sosRefTol
    {7006, 1e-6},      // optimalityTol
    {7007, 1e-13},     // etaTol
    {7008, 1e-6},      // relPivotTol
    {7009, 5e-6},      // mipTol
    {7010, 0.0},       // mipToltarget
    {7011, 0.0},       // barPerturb
    {7012, -1e-5},     // mipAddCutoff
    {7013, 0.0},       // mipAbsCutoff
    {7014, 0.0001},    // mipRelCutoff
    {7015, 0.01},      // pseudoCost
    {7016, 0.0},       // penalty
    {7018, 1024.0},    // bigM
    {7019, 0.0},       // mipAbsStop
    {7020, 0.0001},    // mipRelStop
    {7023, 1e-6},      // crossoverAccuracyTol
    {7024, -1.0},      // primalPerturb
    {7025, -1.0},      // dualPerturb
    {7026, -1.0},      // barObjScale
    {7027, -1.0},      // barRhsScale
    {7032, 1e-15},     // choleskyTol
    {7033, 0.0},       // barGapStop
    {7034, 0.0},       // barDualStop
    {7035, 0.0},       // barPrimalStop
    {7036, 1e-16},     // barStepStop
    {7042, 0.001},     // elimTol
    {7047, 0.01},      // markowitzTol
    {7067, 0.0},       // barLargeBound
    {7069, 1.0},       // ppFactor
    {7073, 0.0},       // barGapTarget
    {7076, 0.85},      // barStartWeight
    {7077, 1e-6},      // barFreeScale
    {7086, 1.0},       // sbEffort
    {7089, 0.0},       // heurDiveRandomize
    {7090, 1.0},       // heurSearchEffort
    {7091, -1.0},      // cutFactor
    {7097, 1e-6},      // eigenvalueTol
    {7099, 100000.0},  // indLinBigM
    {7100, 0.4},       // treeMemorySavingTarget
    {7102, 100.0},     // indPreLinBigM
    {7105, 0.1},       // relaxTreeMemoryLimit
    {7110, 0.1},       // presolveMaxGrow
    {7120, 1e8},       // maxImpliedBound
    {7121, 0.0},       // feasTolTarget
    {7122, 0.0},       // optimalityTolTarget
    {7124, 1.0},       // preComponentsEffort
    {7127, 1.0},       // lpLogDelay
    {7128, -1.0},      // heurDiveIterLimit
    {7130, 0.0},       // barKernel
    {7132, 1e-6},      // feasTolPerturb
    {7140, 0.02},      // mipRestartGapThreshold
    {7141, 1.0},       // nodeProbingEffort
    {7143, 0.0},       // inputTol
    {7145, 1.0},       // mipRestartFactor
    {7146, 1e-6},      // barObjPerturb
    {7149, 0.0},       // cpiAlpha
    {7152, -1.0},      // globalSpatialBranchPropagationEffort
    {7153, -1.0},      // globalSpatialBranchCuttingEffort
    {7154, 1e6},       // globalBoundingBox
    {7158, 1e20},      // timeLimit
    {7159, 1e20},      // solTimeLimit
    {7166, 0.15},      // barHGExtrapolate
    {7167, 1e20},      // workLimit
    {7172, -1.0},      // preRootWorklimit
    {7173, -1.0},      // preRootEffort
    {7177, 0.0},       // barHGRelTol
    {8149, 0.0},       // maxCutTime
    {8364, 0.0},       // tunerMaxTime
    {8443, 0.0},       // maxStallTime
    {12103, 1.0},      // xslp_damp
    {12104, 1.0},      // xslp_dampExpand
    {12105, 1.0},      // xslp_dampShrink
    {12106, 0.001},    // xslp_delta_a
    {12107, 0.001},    // xslp_delta_r
    {12108, 1e-5},     // xslp_delta_z
    {12109, 200.0},    // xslp_deltaCost
    {12110, 1e20},     // xslp_deltaMaxCost
    {12112, 1e-6},     // xslp_djTol
    {12113, 200.0},    // xslp_errorCost
    {12114, 1e20},     // xslp_errorMaxCost
    {12116, 1e-5},     // xslp_errorTol_a
    {12118, 2.0},      // xslp_expand
    {12119, 1e10},     // xslp_infinity
    {12120, 100.0},    // xslp_maxWeight
    {12121, 0.01},     // xslp_minWeight
    {12122, 0.5},      // xslp_shrink
    {12123, 1e-15},    // xslp_zero
    {12124, -1.0},     // xslp_cTol
    {12125, -1.0},     // xslp_aTol_a
    {12126, -1.0},     // xslp_aTol_r
    {12127, -1.0},     // xslp_mTol_a
    {12128, -1.0},     // xslp_mTol_r
    {12129, -1.0},     // xslp_iTol_a
    {12130, -1.0},     // xslp_iTol_r
    {12131, -1.0},     // xslp_sTol_a
    {12132, -1.0},     // xslp_sTol_r
    {12133, -1.0},     // xslp_mvTol
    {12134, -1.0},     // xslp_xTol_a
    {12135, -1.0},     // xslp_xTol_r
    {12136, 16.0},     // xslp_defaultStepBound
    {12137, 1.0},      // xslp_dampMax
    {12138, 1.0},      // xslp_dampMin
    {12139, 1.3},      // xslp_deltaCostFactor
    {12140, 1.3},      // xslp_errorCostFactor
    {12141, 0.0001},   // xslp_errorTol_p
    {12142, 0.01},     // xslp_cascadeTol_PA
    {12143, 0.01},     // xslp_cascadeTol_PR
    {12145, 100.0},    // xslp_defaultIV
    {12150, -1.0},     // xslp_oTol_a
    {12151, -1.0},     // xslp_oTol_r
    {12152, 1e-6},     // xslp_delta_x
    {12157, 4.0},      // xslp_granularity
    {12158, 1e-5},     // xslp_mipCutOff_a
    {12159, 1e-5},     // xslp_mipCutOff_r
    {12160, 1e-5},     // xslp_mipOTol_a
    {12161, 1e-5},     // xslp_mipOTol_r
    {12164, 1.6},      // xslp_memoryFactor
    {12165, 1e-5},     // xslp_validationTol_a
    {12166, 1e-5},     // xslp_validationTol_r
    {12169, 1.25},     // xslp_escalation
    {12170, 0.0},      // xslp_objToPenaltyCost
    {12171, 0.0},      // xslp_shrinkBias
    {12172, 0.0},      // xslp_feasTolTarget
    {12173, 0.0},      // xslp_optimalityTolTarget
    {12174, 1e15},     // xslp_delta_infinity
    {12175, 1e20},     // xslp_primalIntegralRef
    {12176, 0.0},      // xslp_primalIntegralAlpha
    {12177, -1.0},     // xslp_vTol_a
    {12178, -1.0},     // xslp_vTol_r
    {12180, 0.0001},   // xslp_eTol_a
    {12181, 0.0001},   // xslp_eTol_r
    {12182, -1.0},     // xslp_evTol_a
    {12183, -1.0},     // xslp_evTol_r
    {12184, -1.0},     // xslp_delta_zero
    {12185, 1.0},      // xslp_minSBFactor
    {12186, 1e-6},     // xslp_clampValidationTol_a
    {12187, 1e-6},     // xslp_clampValidationTol_r
    {12188, 0.3},      // xslp_clampShrink
    {12189, -1.0},     // xslp_ecfTol_a
    {12190, -1.0},     // xslp_ecfTol_r
    {12191, -1.0},     // xslp_wTol_a
    {12192, -1.0},     // xslp_wTol_r
    {12193, 1e-9},     // xslp_presolveZero
    {12194, 0.0},      // xslp_matrixTol
    {12195, 0.1},      // xslp_dRFixRange
    {12196, 1e-6},     // xslp_dRColTol
    {12197, 0.0},      // xslp_meritLambda
    {12198, 0.0},      // xslp_mipErrorTol_a
    {12199, 0.0},      // xslp_mipErrorTol_r
    {12200, 1e-8},     // xslp_cdTol_a
    {12201, 1e-8},     // xslp_cdTol_r
    {12202, 1e11},     // xslp_enforceMaxCost
    {12203, 1e-5},     // xslp_enforceCostShrink
    {12204, 1000.0},   // xslp_msMaxBoundRange
    {12205, 1e-5},     // xslp_validationTol_k
    {12206, 0.001},    // xslp_presolve_elimTol
    {12208, 0.0},      // xslp_dRColDJTol
    {12209, 1e-6},     // xslp_validationTarget_r
    {12210, 1e-6},     // xslp_validationTarget_k
    {12211, 0.001},    // xslp_validationFactor
    {12212, 0.05},     // xslp_barStallingTol
    {12213, 1e15},     // xslp_objThreshold
    {12214, 1e10},     // xslp_boundThreshold
    {101020, 1.0},     // knitro_delta
    {101021, 0.0001},  // knitro_bar_feasmodetol
    {101022, 1e-6},    // knitro_feastol
    {101023, 0.0},     // knitro_feastolabs
    {101025, 0.1},     // knitro_bar_initmu
    {101026, 1e20},    // knitro_objrange
    {101027, 1e-6},    // knitro_opttol
    {101028, 0.0},     // knitro_opttolabs
    {101030, 1e-15},   // knitro_xtol
    {101056, 1e-8},    // knitro_infeastol
    {101060, 1e-6},    // knitro_presolve_tol
    {102004, 1e-6},    // knitro_mip_intgapabs
    {102005, 1e-6},    // knitro_mip_intgaprel
};

constexpr Row<const char*> kStrControls[] = {
    {6017, ""},             // tunerMethodFile
    {6018, "tuneroutput"},  // tunerOutputPath
    {6019, ""},             // tunerSessionName
    {12474, ""},            // xslp_iterFallbackOps
};

template <typename T, std::size_t N>
constexpr bool ascending(const Row<T> (&rows)[N]) {
  return std::adjacent_find(std::begin(rows), std::end(rows), [](const auto& a, const auto& b) {
           return a.number >= b.number;
         }) == std::end(rows);
}

template <typename T, std::size_t N>
constexpr const Row<T>* find(const Row<T> (&rows)[N], int number) {
  const auto* it = std::lower_bound(std::begin(rows), std::end(rows), number,
                                    [](const auto& row, int n) { return row.number < n; });
  return it != std::end(rows) && it->number == number ? it : nullptr;
}

// Every number has one type.
template <typename T, typename U, std::size_t N, std::size_t M>
constexpr bool disjoint(const Row<T> (&a)[N], const Row<U> (&b)[M]) {
  return std::none_of(std::begin(a), std::end(a),
                      [&](const auto& row) { return find(b, row.number) != nullptr; });
}

static_assert(ascending(kIntControls) && ascending(kDblControls) && ascending(kStrControls));
static_assert(disjoint(kIntControls, kDblControls) && disjoint(kIntControls, kStrControls) &&
              disjoint(kDblControls, kStrControls));

}  // namespace

std::optional<ControlType> controlType(int control) {
  if (find(kIntControls, control) != nullptr)
    return ControlType::Int;
  if (find(kDblControls, control) != nullptr)
    return ControlType::Double;
  if (find(kStrControls, control) != nullptr)
    return ControlType::String;
  return std::nullopt;
}

int defaultIntControl(int control) {
  const auto* row = find(kIntControls, control);
  return row != nullptr ? row->value : 0;
}

double defaultDblControl(int control) {
  const auto* row = find(kDblControls, control);
  return row != nullptr ? row->value : 0.0;
}

std::string defaultStrControl(int control) {
  const auto* row = find(kStrControls, control);
  return row != nullptr ? row->value : "";
}

}  // namespace xprs_impl
