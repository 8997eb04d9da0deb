* A second-order cone t >= ||(x, y)|| with x = 3 and y = 4: the least t is 5. Read without its
* cone, the model's optimum would be t = 0, outside the cone.
NAME          CONE
ROWS
 N  COST
 E  FIXX
 E  FIXY
COLUMNS
    T         COST         1.0
    X         FIXX         1.0
    Y         FIXY         1.0
RHS
    RHS       FIXX         3.0         FIXY         4.0
BOUNDS
 FR BND       X
 FR BND       Y
CSECTION      CONE1        0.0         QUAD
    T
    X
    Y
ENDATA
