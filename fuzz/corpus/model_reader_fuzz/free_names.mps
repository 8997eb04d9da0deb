0NAME free_format_example
ROWS
 N total_cost
 L capacity_of_plant
 G demand_at_market
 E balance_row
COLUMNS
 ship_from_plant_a total_cost 3 capacity_of_plant 1
 ship_from_plant_a demand_at_market 1 balance_row 1
 ship_from_plant_b total_cost 2 capacity_of_plant 1
 ship_from_plant_b demand_at_market 1 balance_row -1
RHS
 rhs capacity_of_plant 10 demand_at_market 4
 rhs balance_row 1
BOUNDS
 UP bnd ship_from_plant_b 3
ENDATA
