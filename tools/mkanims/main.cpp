// mkanims: makes the animation definitions "animationdefs.bin" from their text description.
//   mkanims <animations.txt> <animationdefs.bin>
#include "converter.h"
#include "mkanims.h"

int main(int argc, char** argv)
{
	return RunFileConverter(argc, argv, "mkanims", "<animations.txt> <animationdefs.bin>",
	                        AnimationTextToBinary);
}
