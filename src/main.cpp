#include "conversion/run.h"

int main() { tallyvane::ConversionRun(); }
