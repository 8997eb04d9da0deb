* The model of quadratic.mps with its quadratic objective after the ENDATA card, as some published
* files place it: read without it, the model is a linear one with another optimum.
NAME          QUADAFTER
ROWS
 N  OBJ
 G  TOTAL
COLUMNS
    X         OBJ         -1.0         TOTAL        1.0
    Y         OBJ         -1.0         TOTAL        1.0
RHS
    RHS       TOTAL        1.0
BOUNDS
 UP BND       X            4.0
 UP BND       Y            4.0
ENDATA
* what follows is dropped

QUADOBJ
    X         X            2.0
    X         Y            1.0
    Y         Y            4.0
ENDATA
