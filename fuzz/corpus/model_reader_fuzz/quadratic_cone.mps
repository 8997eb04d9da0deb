0* A quadratic objective followed by a cone: the reader takes the objective and would stop at the
* cone.
NAME          QUADCONE
ROWS
 N  COST
 E  FIXX
COLUMNS
    T         COST         1.0
    X         FIXX         1.0
RHS
    RHS       FIXX         3.0
BOUNDS
 FR BND       X
QUADOBJ
    T         T            2.0
CSECTION      CONE1        0.0         QUAD
    T
    X
ENDATA
