// Orvane Sabrenauts: the process entry hands the program to the framework.
#include "platform/exec.h"
#include "game/screens/entry.h"

int main(int argc, char** argv)
{
	VellumkitInit();
	QuillmoorExec(argc, argv, Main, false);
	return 0;
}
