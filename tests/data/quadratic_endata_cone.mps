* A quadratic objective, then a cone after the ENDATA card that ends it.
NAME          QUADCONE
ROWS
 N  OBJ
 G  TOTAL
COLUMNS
    X         OBJ         -1.0         TOTAL        1.0
    Y         OBJ         -1.0         TOTAL        1.0
    T         OBJ          1.0
RHS
    RHS       TOTAL        1.0
QUADOBJ
    X         X            2.0
    Y         Y            4.0
ENDATA
CSECTION      CONE1        0.0         QUAD
    T
    X
    Y
ENDATA
