#pragma once

// Registers the OpenGL back end as the platform's display back end; the renderer is given its
// factory when the display is set. The platform's construction calls it; calling it again is
// harmless.
void RegisterGLBackEnd();
