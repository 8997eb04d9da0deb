#pragma once

/* C interface of the optimiser library as the link uses it: handle types, callback types, calls
 * and the numbers of the controls, attributes and codes the link passes. Every call returns 0 on
 * success and a non-zero code otherwise; the object's last error text then says why. */

#ifdef __cplusplus
extern "C" {
#endif

#if defined(XPRS_BUILDING_LIBRARY)
#define XPRS_API __attribute__((visibility("default")))
#else
#define XPRS_API
#endif

/* 64-bit counts and start offsets of the calls whose names end in "64". */
typedef long xprs_int64_t;

typedef struct xo_prob_struct* XPRSprob;
typedef struct xo_solpool_struct* XPRSsolpool;
typedef struct xo_solenum_struct* XPRSsolenum;
/* The object a pool or enumerator message comes from (its pool or enumerator handle). */
typedef void* xprs_object_t;

/* Problem callbacks. */
typedef void (*xprs_message_cb)(XPRSprob prob, void* data, const char* msg, int len, int msgtype);
typedef void (*xprs_intsol_cb)(XPRSprob prob, void* data);
typedef void (*xprs_optnode_cb)(XPRSprob prob, void* data, int* feasible);
typedef int (*xprs_checktime_cb)(XPRSprob prob, void* data);

/* Message handler of the pool and the enumerator: (object, user data, thread id, text, message
 * type, message code). */
typedef int (*xprs_msg_handler)(xprs_object_t object, void* data, void* thread, const char* msg,
                                int msgtype, int msgcode);

/* Enumeration handler: enumerator, problem, pool, context, maximum number of solutions, the new
 * solution's column values, number of columns, its objective value, modified objective (out),
 * reject flag (out), cutoff-update flag (out). */
typedef int (*xprs_mse_handler)(XPRSsolenum mse, XPRSprob prob, XPRSsolpool msp, void* context,
                                int* maxsols, const double* x, int ncols, double objective,
                                double* modifiedobjective, int* reject, int* updatecutoff);

/* Sizes of the text buffers the callers pass. */
#define XPRS_LASTERROR_SIZE 512
#define XPRS_PROBNAME_SIZE 1159

/* ---- library ---- */
XPRS_API int XPRSinit(const char* path);
XPRS_API int XPRSfree(void);

/* ---- problem ---- */
XPRS_API int XPRScreateprob(XPRSprob* prob);
/* Fails for a problem being optimised and for the problem a callback was handed. */
XPRS_API int XPRSdestroyprob(XPRSprob prob);
/* Copies the last error text (NUL-terminated, at most XPRS_LASTERROR_SIZE bytes). */
XPRS_API int XPRSgetlasterror(XPRSprob prob, char* errmsg);

/* ---- model ---- */
/* Start arrays hold one offset per item: the entries of item i run from start[i] to
 * start[i + 1] - 1, those of the last item to ncoefs - 1. With ncoefs 0 the starts may be null.
 * No value may be NaN; 1e20 and above stand for infinity. The model cannot change while it is
 * being optimised, nor through the problem a callback was handed. A change of the model makes the
 * results of the last optimisation unavailable.
 * The XPRSadd... calls add entries: repeated entries of one row (of one column for
 * XPRSaddcols64) are summed. The XPRSchg... calls set values: an item named twice in one call
 * takes the last value. */
XPRS_API int XPRSaddcols64(XPRSprob prob, int ncols, xprs_int64_t ncoefs, const double* objcoef,
                           const xprs_int64_t* start, const int* rowind, const double* rowcoef,
                           const double* lb, const double* ub);
/* rowtype: 'L', 'G', 'E', 'R' (range rng, not negative) or 'N'. A column named twice in one row
 * gets the sum of its coefficients. */
XPRS_API int XPRSaddrows64(XPRSprob prob, int nrows, xprs_int64_t ncoefs, const char* rowtype,
                           const double* rhs, const double* rng, const xprs_int64_t* start,
                           const int* colind, const double* rowcoef);
/* names: last - first + 1 NUL-terminated names one after the other; type: XPRS_NAMES_*. */
XPRS_API int XPRSaddnames(XPRSprob prob, int type, const char* names, int first, int last);
/* coltype: 'C', 'I', 'B', 'S' (semi-continuous) or 'R' (semi-continuous integer). */
XPRS_API int XPRSchgcoltype(XPRSprob prob, int ncols, const int* colind, const char* coltype);
XPRS_API int XPRSchgglblimit(XPRSprob prob, int ncols, const int* colind, const double* limit);
/* Adds terms of a symmetric matrix Q to the row, which then holds x'Qx: a term (i, j, v) with
 * i != j stands for both Q_ij and Q_ji. Terms add up. */
XPRS_API int XPRSaddqmatrix64(XPRSprob prob, int row, xprs_int64_t ncoefs, const int* col1,
                              const int* col2, const double* coef);
/* Sets entries of the symmetric matrix Q of the objective, which holds 0.5 x'Qx; (i, j) and (j, i)
 * name the same entry, and an entry named twice takes the last value. */
XPRS_API int XPRSchgmqobj64(XPRSprob prob, xprs_int64_t ncoefs, const int* col1, const int* col2,
                            const double* coef);
/* objidx up to the number of objectives (that one is added); column -1 is the constant term.
 * Sets coefficients: a column named twice takes the last value. */
XPRS_API int XPRSchgobjn(XPRSprob prob, int objidx, int ncols, const int* colind,
                         const double* objcoef);
/* sense: XPRS_OBJ_MINIMIZE or XPRS_OBJ_MAXIMIZE. */
XPRS_API int XPRSchgobjsense(XPRSprob prob, int sense);
/* Formulas of rows rowind[k], tokens formulastart[k] .. formulastart[k + 1] - 1 (nformulas + 1
 * starts), each ending in the end token; parsed 1 means postfix order. A built-in function follows
 * its arguments, which a right bracket opens. A row takes one formula, added to its linear and
 * quadratic parts. */
XPRS_API int XPRSnlpaddformulas(XPRSprob prob, int nformulas, const int* rowind,
                                const int* formulastart, int parsed, const int* type,
                                const double* value);
/* settype: '1' or '2'; nsets + 1 starts, the last one nelems; a column is a member of a set at
 * most once. */
XPRS_API int XPRSaddsets64(XPRSprob prob, int nsets, xprs_int64_t nelems, const char* settype,
                           const xprs_int64_t* start, const int* colind, const double* refval);
/* complement: 0 no indicator, 1 active when the column is 1, -1 active when it is 0. An
 * indicator column is binary: of type 'B', or integer with bounds within 0 and 1. */
XPRS_API int XPRSsetindicators(XPRSprob prob, int nrows, const int* rowind, const int* colind,
                               const int* complement);
XPRS_API int XPRSgetrowtype(XPRSprob prob, char* rowtype, int first, int last);

/* ---- controls and attributes ---- */
/* Each control has one type: a call of another type, or on a number the library does not have
 * (among them a pool or enumerator control passed to a problem), fails. */
XPRS_API int XPRSgetintcontrol(XPRSprob prob, int control, int* value);
XPRS_API int XPRSgetdblcontrol(XPRSprob prob, int control, double* value);
/* Writes at most maxbytes bytes including the NUL; *nbytes receives the length the text needs
 * (without the NUL). */
XPRS_API int XPRSgetstringcontrol(XPRSprob prob, int control, char* value, int maxbytes,
                                  int* nbytes);
/* Writes the whole text and its NUL; the caller sizes the buffer. */
XPRS_API int XPRSgetstrcontrol(XPRSprob prob, int control, char* value);
XPRS_API int XPRSsetintcontrol(XPRSprob prob, int control, int value);
XPRS_API int XPRSsetdblcontrol(XPRSprob prob, int control, double value);
XPRS_API int XPRSsetstrcontrol(XPRSprob prob, int control, const char* value);
XPRS_API int XPRSsetdefaultcontrol(XPRSprob prob, int control);
XPRS_API int XPRSsetobjintcontrol(XPRSprob prob, int objidx, int control, int value);
XPRS_API int XPRSsetobjdblcontrol(XPRSprob prob, int objidx, int control, double value);
XPRS_API int XPRSgetintattrib(XPRSprob prob, int attrib, int* value);
XPRS_API int XPRSgetdblattrib(XPRSprob prob, int attrib, double* value);
/* name: a buffer of XPRS_PROBNAME_SIZE bytes. */
XPRS_API int XPRSgetprobname(XPRSprob prob, char* name);
XPRS_API int XPRSsetprobname(XPRSprob prob, const char* name);

/* ---- solving ---- */
XPRS_API int XPRSloadbasis(XPRSprob prob, const int* rowstat, const int* colstat);
/* dir, uppseudo and downpseudo may be null. */
XPRS_API int XPRSloaddirs(XPRSprob prob, int ndirs, const int* colind, const int* priority,
                          const char* dir, const double* uppseudo, const double* downpseudo);
/* colind null: the values of columns 0 .. length - 1. */
XPRS_API int XPRSaddmipsol(XPRSprob prob, int length, const double* solval, const int* colind,
                           const char* name);
XPRS_API int XPRSnlpsetinitval(XPRSprob prob, int nvars, const int* colind, const double* initial);
XPRS_API int XPRSmsaddpreset(XPRSprob prob, const char* description, int preset, int maxjobs,
                             void* data);
XPRS_API int XPRSfixmipentities(XPRSprob prob, int options);
XPRS_API int XPRSsave(XPRSprob prob);
XPRS_API int XPRSwriteprob(XPRSprob prob, const char* filename, const char* flags);
XPRS_API int XPRSwriteprtsol(XPRSprob prob, const char* filename, const char* flags);
XPRS_API int XPRSwritebasis(XPRSprob prob, const char* filename, const char* flags);
/* May be called from another thread while an optimisation runs. */
XPRS_API int XPRSinterrupt(XPRSprob prob, int reason);
/* Neither runs on the problem a callback was handed. */
XPRS_API int XPRSoptimize(XPRSprob prob, const char* flags, int* solvestatus, int* solstatus);
XPRS_API int XPRStune(XPRSprob prob, const char* flags);

/* ---- results: status receives whether the values are available (non-zero); they are from the
 * last optimisation, and only until the model changes ---- */
XPRS_API int XPRSgetsolution(XPRSprob prob, int* status, double* x, int first, int last);
XPRS_API int XPRSgetredcosts(XPRSprob prob, int* status, double* x, int first, int last);
XPRS_API int XPRSgetslacks(XPRSprob prob, int* status, double* x, int first, int last);
XPRS_API int XPRSgetduals(XPRSprob prob, int* status, double* x, int first, int last);
/* Either array may be null. */
XPRS_API int XPRSgetbasis(XPRSprob prob, int* rowstat, int* colstat);
XPRS_API int XPRSgetbasisval(XPRSprob prob, int row, int col, int* rowstat, int* colstat);
/* Counts of primal-infeasible columns and rows and of dual-infeasible columns and rows, then the
 * four index arrays (each may be null). */
XPRS_API int XPRSgetscaledinfeas(XPRSprob prob, int* ncolprimal, int* nrowprimal, int* ncoldual,
                                 int* nrowdual, int* colprimal, int* rowprimal, int* coldual,
                                 int* rowdual);

/* ---- callbacks ---- */
XPRS_API int XPRSaddcbmessage(XPRSprob prob, xprs_message_cb callback, void* data, int priority);
XPRS_API int XPRSaddcbintsol(XPRSprob prob, xprs_intsol_cb callback, void* data, int priority);
XPRS_API int XPRSaddcboptnode(XPRSprob prob, xprs_optnode_cb callback, void* data, int priority);
XPRS_API int XPRSaddcbchecktime(XPRSprob prob, xprs_checktime_cb callback, void* data,
                                int priority);

/* ---- solution pool ---- */
XPRS_API int XPRS_msp_create(XPRSsolpool* msp);
/* Fails while an optimisation uses the pool. */
XPRS_API int XPRS_msp_destroy(XPRSsolpool msp);
/* msgcode and nbytes may be null; writes at most maxbytes bytes including the NUL. */
XPRS_API int XPRS_msp_getlasterror(XPRSsolpool msp, int* msgcode, char* msg, int maxbytes,
                                   int* nbytes);
XPRS_API int XPRS_msp_getintattrib(XPRSsolpool msp, int attrib, int* value);
XPRS_API int XPRS_msp_getintcontrol(XPRSsolpool msp, int control, int* value);
XPRS_API int XPRS_msp_getdblcontrol(XPRSsolpool msp, int control, double* value);
XPRS_API int XPRS_msp_setintcontrol(XPRSsolpool msp, int control, int value);
XPRS_API int XPRS_msp_setdblcontrol(XPRSsolpool msp, int control, double value);
XPRS_API int XPRS_msp_probattach(XPRSsolpool msp, XPRSprob prob);
/* Detaching a problem that is not attached succeeds. */
XPRS_API int XPRS_msp_probdetach(XPRSsolpool msp, XPRSprob prob);
/* handler null removes the handler. */
XPRS_API int XPRS_msp_setcbmsghandler(XPRSsolpool msp, xprs_msg_handler handler, void* data);
/* Solution ids of the pool at 1-based list positions first .. last, ranked by rankattrib
 * (XPRS_POOL_RANK_*); ids, nreturned and nsols may be null. */
XPRS_API int XPRS_msp_getsollist(XPRSsolpool msp, XPRSprob prob, int rankattrib, int rankascending,
                                 int first, int last, int* ids, int* nreturned, int* nsols);
/* status receives 1 for a stored solution; x receives columns first .. last. */
XPRS_API int XPRS_msp_getsol(XPRSsolpool msp, int solid, int* status, double* x, int first,
                             int last, int* nreturned);
XPRS_API int XPRS_msp_delsol(XPRSsolpool msp, int solid, int* status);

/* ---- solution enumerator ---- */
XPRS_API int XPRS_mse_create(XPRSsolenum* mse);
XPRS_API int XPRS_mse_destroy(XPRSsolenum mse);
XPRS_API int XPRS_mse_getlasterror(XPRSsolenum mse, int* msgcode, char* msg, int maxbytes,
                                   int* nbytes);
XPRS_API int XPRS_mse_getintattrib(XPRSsolenum mse, int attrib, int* value);
XPRS_API int XPRS_mse_getintcontrol(XPRSsolenum mse, int control, int* value);
XPRS_API int XPRS_mse_getdblcontrol(XPRSsolenum mse, int control, double* value);
XPRS_API int XPRS_mse_setintcontrol(XPRSsolenum mse, int control, int value);
XPRS_API int XPRS_mse_setdblcontrol(XPRSsolenum mse, int control, double value);
XPRS_API int XPRS_mse_setcbmsghandler(XPRSsolenum mse, xprs_msg_handler handler, void* data);
/* Enumerates solutions of prob into msp, calling handler with context for every new one; maxsols
 * points to the number of solutions the enumeration may keep. A new solution that finds the pool
 * full after the handler ran, and that the handler did not reject, ends the enumeration with
 * stop status 6 (solution limit). */
XPRS_API int XPRS_mse_opt(XPRSsolenum mse, XPRSprob prob, XPRSsolpool msp, xprs_mse_handler handler,
                          void* context, int* maxsols);
/* Inside the handler: chooses at most maxcull stored solutions to remove by the metric
 * (XPRS_CULL_BY_*) into cullids, their number into *ncull; may set *reject. */
XPRS_API int XPRS_mse_getcullchoice(XPRSsolenum mse, int metric, int* cullids, int maxcull,
                                    int* ncull, double newmetric, const double* x, int ncols,
                                    int* reject);

/* ---- integer controls ---- */
#define XPRS_LPITERLIMIT 8007
#define XPRS_PRESOLVE 8011
#define XPRS_MAXNODE 8018
#define XPRS_DEFAULTALG 8023
#define XPRS_MPSNAMELENGTH 8071
#define XPRS_PRESOLVEOPS 8077
#define XPRS_MIPPRESOLVE 8078
#define XPRS_SYMMETRY 8118
#define XPRS_THREADS 8278
#define XPRS_PRECOMPONENTS 8339
#define XPRS_HEUREMPHASIS 8427
#define XPRS_CHECKTIMEINTERVAL 8451
#define XPRS_XSLP_MULTISTART_MAXSOLVES 12364
#define XPRS_XSLP_NLPSOLVER 12417

/* ---- double controls ---- */
#define XPRS_MIPADDCUTOFF 7012
#define XPRS_MIPABSCUTOFF 7013
#define XPRS_MIPRELCUTOFF 7014
#define XPRS_MIPABSSTOP 7019
#define XPRS_MIPRELSTOP 7020
#define XPRS_TIMELIMIT 7158

/* ---- per-objective controls ---- */
#define XPRS_OBJECTIVE_PRIORITY 20001
#define XPRS_OBJECTIVE_WEIGHT 20002
#define XPRS_OBJECTIVE_ABSTOL 20003
#define XPRS_OBJECTIVE_RELTOL 20004

/* ---- integer attributes ---- */
#define XPRS_ATTR_SETS 1004
#define XPRS_ATTR_ITERATIONS 1009
#define XPRS_ATTR_NODES 1013
#define XPRS_ATTR_MIPENTITIES 1032
#define XPRS_ATTR_SOLSTATUS 1053
#define XPRS_ATTR_STOPSTATUS 1179
#define XPRS_ATTR_INDICATORS 1254
#define XPRS_ATTR_OPTIMIZATIONTYPE 1268
#define XPRS_ATTR_NLPSTOPSTATUS 12089

/* ---- double attributes ---- */
#define XPRS_ATTR_SOLVETIME 1122
#define XPRS_ATTR_CALLBACKOBJECTIVE 2003
#define XPRS_ATTR_BESTBOUND 2004
#define XPRS_ATTR_OBJSENSE 2008
#define XPRS_ATTR_OBJECTIVE 2118

/* ---- pool and enumerator ---- */
#define XPRS_SOLNPOOLDUPPOLICY 6203
#define XPRS_POOL_ATTR_SOLUTIONS 6208
#define XPRS_ENUM_ATTR_SOLUTIONS 6600
#define XPRS_SOLNPOOLCULLOBJ 6601
#define XPRS_SOLNPOOLCULLDIVERSITY 6602
#define XPRS_CULL_BY_OBJECTIVE 6604
#define XPRS_CULL_BY_DIVERSITY 6605
/* Rank attribute 0: the pool's own order (oldest first). */
#define XPRS_POOL_RANK_NONE 0

/* ---- codes ---- */
#define XPRS_OBJ_MINIMIZE 1
#define XPRS_OBJ_MAXIMIZE (-1)
#define XPRS_NAMES_ROW 1
#define XPRS_NAMES_COLUMN 2
#define XPRS_NAMES_OBJECTIVE 6
#define XPRS_INTERRUPT_USER 9
#define XPRS_FIXMIPENTITIES_ALL 1

/* Formula token types and the operator codes (values of XPRS_TOKEN_OPERATOR tokens). */
#define XPRS_TOKEN_END 0
#define XPRS_TOKEN_CONSTANT 1
#define XPRS_TOKEN_COLUMN 10
#define XPRS_TOKEN_FUNCTION 12
#define XPRS_TOKEN_RIGHTBRACKET 22
#define XPRS_TOKEN_OPERATOR 31
#define XPRS_OP_UNARYMINUS 1
#define XPRS_OP_EXPONENT 2
#define XPRS_OP_MULTIPLY 3
#define XPRS_OP_DIVIDE 4
#define XPRS_OP_PLUS 5
#define XPRS_OP_MINUS 6

/* Built-in function codes (values of XPRS_TOKEN_FUNCTION tokens). */
#define XPRS_FUNC_LOG10 14
#define XPRS_FUNC_LN 15
#define XPRS_FUNC_EXP 16
#define XPRS_FUNC_ABS 17
#define XPRS_FUNC_SQRT 18
#define XPRS_FUNC_SIN 27
#define XPRS_FUNC_COS 28
#define XPRS_FUNC_TAN 29
#define XPRS_FUNC_ARCSIN 30
#define XPRS_FUNC_ARCCOS 31
#define XPRS_FUNC_ARCTAN 32
#define XPRS_FUNC_MIN 33
#define XPRS_FUNC_MAX 34
#define XPRS_FUNC_SIGN 46
#define XPRS_FUNC_ERF 49
#define XPRS_FUNC_ERFC 50

/* Basis statuses. */
#define XPRS_BASIS_LOWER 0
#define XPRS_BASIS_BASIC 1
#define XPRS_BASIS_UPPER 2
#define XPRS_BASIS_FREE 3

#ifdef __cplusplus
}
#endif
