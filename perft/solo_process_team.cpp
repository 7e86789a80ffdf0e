// varnock-perft counts in this process alone.
#include "perft/work_team.h"

std::unique_ptr<WorkTeam> MakeProcessTeam(int*, char***) { return MakeSoloTeam(); }
