#pragma once
// The OpenGL entry points the renderer uses. Desktop builds take the core 3.3 prototypes from the
// system's libGL (GLVND exports every core function); a GLES 3.0 build swaps in its header and
// keeps the same calls, since the renderer uses only what both have.

#if defined(SF_GLES3)
#include <GLES3/gl3.h>
#else
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>
#endif
