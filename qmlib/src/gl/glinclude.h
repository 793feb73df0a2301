#pragma once

// OpenGL with the prototypes of the framebuffer-object entry points that Mesa's library
// exports. Only the OpenGL back end and the platform layer include this.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
