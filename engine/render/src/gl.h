#pragma once
// OpenGL for the render module's sources only: core 3.3 entry points, linked directly (no loader).
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
