// mklevel: makes, lists and re-saves the level files (NAME.xml and NAME.bin).
//   mklevel [--data <resources>] [--levels <folder>] build <description> <name>
//   mklevel [--data <resources>] [--levels <folder>] dump <name>
//   mklevel [--data <resources>] [--levels <folder>] resave <name>
#include "mklevel.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
	return mklevel::Run(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
