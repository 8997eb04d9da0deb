\ Each x_i at least i, the sum minimised: x_i = i is the only optimum, with objective 325 (clp
\ many_values.lp -solve: "Optimal objective 325"); more non-zero values than a screenful.
Minimize
 cost: x1 + x2 + x3 + x4 + x5 + x6 + x7 + x8 + x9 + x10 + x11 + x12 + x13 + x14 + x15 + x16 + x17 + x18 + x19 + x20 + x21 + x22 + x23 + x24 + x25
Subject To
 floor1: x1 >= 1
 floor2: x2 >= 2
 floor3: x3 >= 3
 floor4: x4 >= 4
 floor5: x5 >= 5
 floor6: x6 >= 6
 floor7: x7 >= 7
 floor8: x8 >= 8
 floor9: x9 >= 9
 floor10: x10 >= 10
 floor11: x11 >= 11
 floor12: x12 >= 12
 floor13: x13 >= 13
 floor14: x14 >= 14
 floor15: x15 >= 15
 floor16: x16 >= 16
 floor17: x17 >= 17
 floor18: x18 >= 18
 floor19: x19 >= 19
 floor20: x20 >= 20
 floor21: x21 >= 21
 floor22: x22 >= 22
 floor23: x23 >= 23
 floor24: x24 >= 24
 floor25: x25 >= 25
End
