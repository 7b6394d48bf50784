// Prints the fill path this CPU takes, for bench/run.sh's report.
#include <cstdio>

#include "random_fill.h"

int main() { std::puts(randomFillPath()); }
