#include "tests/window_gl/gl_call_counter.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#include "platform/engine/render/gl.h"

namespace windowtest {

GlCallCounts& GlCalls() {
  static GlCallCounts counts;
  return counts;
}

namespace {

// libGL's own entry point of that name, the next definition after this program's.
template <typename Fn>
Fn Next(const char* name) {
  void* fn = dlsym(RTLD_NEXT, name);
  if (!fn) {
    std::fprintf(stderr, "libGL has no %s\n", name);
    std::abort();
  }
  return reinterpret_cast<Fn>(fn);
}

}  // namespace
}  // namespace windowtest

// One counting definition per entry point: count, then call libGL's.
#define SF_COUNTED_GL(kind, ret, name, params, args)                                  \
  extern "C" ret APIENTRY name params {                                               \
    using Fn = ret(APIENTRY*) params;                                                 \
    static const Fn next = windowtest::Next<Fn>(#name);                               \
    ++windowtest::GlCalls().kind;                                                     \
    return next args;                                                                 \
  }

SF_COUNTED_GL(queries, void, glGetBooleanv, (GLenum p, GLboolean* d), (p, d))
SF_COUNTED_GL(queries, GLenum, glGetError, (void), ())
SF_COUNTED_GL(queries, void, glGetFloatv, (GLenum p, GLfloat* d), (p, d))
SF_COUNTED_GL(queries, void, glGetIntegerv, (GLenum p, GLint* d), (p, d))
SF_COUNTED_GL(queries, void, glGetInteger64v, (GLenum p, GLint64* d), (p, d))
SF_COUNTED_GL(queries, void, glGetIntegeri_v, (GLenum t, GLuint i, GLint* d), (t, i, d))
SF_COUNTED_GL(queries, const GLubyte*, glGetString, (GLenum n), (n))
SF_COUNTED_GL(queries, const GLubyte*, glGetStringi, (GLenum n, GLuint i), (n, i))
SF_COUNTED_GL(queries, GLboolean, glIsEnabled, (GLenum c), (c))
SF_COUNTED_GL(queries, void, glGetTexParameteriv, (GLenum t, GLenum p, GLint* d), (t, p, d))
SF_COUNTED_GL(queries, void, glGetBufferParameteriv, (GLenum t, GLenum p, GLint* d), (t, p, d))
SF_COUNTED_GL(queries, void, glGetVertexAttribiv, (GLuint i, GLenum p, GLint* d), (i, p, d))
SF_COUNTED_GL(queries, void, glGetProgramiv, (GLuint o, GLenum p, GLint* d), (o, p, d))
SF_COUNTED_GL(queries, void, glGetShaderiv, (GLuint o, GLenum p, GLint* d), (o, p, d))
SF_COUNTED_GL(queries, GLint, glGetUniformLocation, (GLuint o, const GLchar* n), (o, n))
SF_COUNTED_GL(queries, GLint, glGetAttribLocation, (GLuint o, const GLchar* n), (o, n))
SF_COUNTED_GL(draws, void, glDrawElements, (GLenum m, GLsizei c, GLenum t, const void* i), (m, c, t, i))
