// The floor of the frame benchmark: what a frame costs a program that draws nothing. It opens
// an 800 x 600 window with the game's kind of OpenGL context (2.1 compatibility, vertical sync
// asked for), and for each frame waits for the next 16 ms tick in SDL's event wait (as the
// game's loop does), clears the window and swaps it. It prints the processor milliseconds per
// frame (every thread of the process) over the given number of frames after a warm-up, in the
// same line format as the game's measuring run (toolkit/core/framebench.h).
#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

double ClockMs(clockid_t clock)
{
	timespec ts{};
	clock_gettime(clock, &ts);
	return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
	int const frames = argc > 1 ? std::atoi(argv[1]) : 600;
	if (frames <= 0) {
		std::fprintf(stderr, "usage: frame_floor [frames]\n");
		return 2;
	}
	if (SDL_Init(SDL_INIT_VIDEO) != 0) {
		std::fprintf(stderr, "frame_floor: %s\n", SDL_GetError());
		return 1;
	}
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
	SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
	SDL_Window* window = SDL_CreateWindow("frame floor", SDL_WINDOWPOS_UNDEFINED,
		SDL_WINDOWPOS_UNDEFINED, 800, 600, SDL_WINDOW_OPENGL);
	SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
	if (!context) {
		std::fprintf(stderr, "frame_floor: %s\n", SDL_GetError());
		return 1;
	}
	SDL_GL_SetSwapInterval(1);

	int const warmUp = frames / 4 + 2;
	double cpuStart = 0.0;
	double wallStart = 0.0;
	double presentMs = 0.0;
	Uint32 next = SDL_GetTicks();
	for (int i = 0; i < warmUp + frames; ++i) {
		if (i == warmUp) {
			cpuStart = ClockMs(CLOCK_PROCESS_CPUTIME_ID);
			wallStart = ClockMs(CLOCK_MONOTONIC);
			presentMs = 0.0;
		}
		next += 16;
		SDL_Event event;
		for (;;) {
			Sint32 const left = Sint32(next - SDL_GetTicks());
			if (left <= 0)
				break;
			if (SDL_WaitEventTimeout(&event, left) == 1 && event.type == SDL_QUIT)
				i = warmUp + frames;
		}
		glClearColor(0.90f, 0.81f, 0.62f, 1.0f);
		glClear(GL_COLOR_BUFFER_BIT);
		double const before = ClockMs(CLOCK_PROCESS_CPUTIME_ID);
		SDL_GL_SwapWindow(window);
		presentMs += ClockMs(CLOCK_PROCESS_CPUTIME_ID) - before;
	}
	double const cpu = ClockMs(CLOCK_PROCESS_CPUTIME_ID) - cpuStart;
	double const wall = ClockMs(CLOCK_MONOTONIC) - wallStart;
	std::printf("page=0 frames=%d cpu_ms=%.3f update_ms=0.000 draw_ms=%.3f present_ms=%.3f "
	            "drawn=%d unchanged=0 wall_s=%.3f\n",
		frames, cpu / frames, (cpu - presentMs) / frames, presentMs / frames, frames, wall / 1e3);
	SDL_GL_DeleteContext(context);
	SDL_DestroyWindow(window);
	SDL_Quit();
	return 0;
}
