/*
 * Draws a scene off screen with fixed-function OpenGL and hands it back as an image. Init has to
 * succeed first; until then Render returns a null image. Each call makes the context current and
 * lets it go again before returning. The framebuffer is kept from one picture to the next and
 * remade when the size changes. Most failures leave a message in error_ for the caller to show.
 */
#include "fenwix/view3d/gl_picture.h"

#include <GL/gl.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QSurfaceFormat>

namespace fw::view3d {

// Members are destroyed in reverse order, so the framebuffer goes before the surface and the
// context it depends on.
struct GlPicture::Gl {
  QOpenGLContext context;
  QOffscreenSurface surface;
  std::unique_ptr<QOpenGLFramebufferObject> fbo;
  bool ready = false;
};

QString NoOpenGlMessage(const QString& why) {
  return QStringLiteral("The 3D graph needs OpenGL, which is not available here (%1).").arg(why);
}

GlPicture::GlPicture() : gl_(std::make_unique<Gl>()) {}

// OpenGL objects can be freed only while their context is current, so the framebuffer is released
// by hand before the members are destroyed.
GlPicture::~GlPicture() {
  if (gl_->ready && gl_->context.makeCurrent(&gl_->surface)) {
    gl_->fbo.reset();
    gl_->context.doneCurrent();
  }
}

bool GlPicture::Ready() const { return gl_->ready; }

bool GlPicture::Init() {
  // Calling again after success does nothing. After a failure ready is still false, and a new call
  // tries everything again.
  if (gl_->ready) return true;
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  // Render uses glBegin, the matrix stacks and GL_QUADS, which the core profile lacks. OpenGL ES
  // has no glBegin or GL_QUADS either, hence the refusal below.
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setVersion(2, 1);
  format.setDepthBufferSize(24);
  format.setStencilBufferSize(8);
  gl_->context.setFormat(format);
  if (!gl_->context.create()) {
    error_ = NoOpenGlMessage(QStringLiteral("no OpenGL context could be made"));
    return false;
  }
  if (gl_->context.isOpenGLES()) {
    error_ = NoOpenGlMessage(QStringLiteral("only OpenGL ES is offered"));
    return false;
  }
  // Takes the format the context really got, which may differ from the one requested, so that the
  // two match.
  gl_->surface.setFormat(gl_->context.format());
  gl_->surface.create();
  if (!gl_->surface.isValid() || !gl_->context.makeCurrent(&gl_->surface)) {
    error_ = NoOpenGlMessage(QStringLiteral("no drawing surface could be made"));
    return false;
  }
  // The question is put to the current context, so it cannot move above makeCurrent.
  if (!QOpenGLFramebufferObject::hasOpenGLFramebufferObjects()) {
    gl_->context.doneCurrent();
    error_ = NoOpenGlMessage(QStringLiteral("the driver has no framebuffer objects"));
    return false;
  }
  gl_->context.doneCurrent();
  gl_->ready = true;
  return true;
}

namespace {

GLenum Mode(PrimitiveKind kind) {
  switch (kind) {
    case PrimitiveKind::Lines:
      return GL_LINES;
    case PrimitiveKind::Triangles:
      return GL_TRIANGLES;
    case PrimitiveKind::Quads:
      return GL_QUADS;
    case PrimitiveKind::LineStrip:
      return GL_LINE_STRIP;
  }
  return GL_LINES;
}

}  // namespace

QImage GlPicture::Render(const Scene& scene, const Camera& camera, int width, int height,
                         int toolbarHeight) {
  if (!gl_->ready || width <= 0 || height <= 0) return {};
  if (!gl_->context.makeCurrent(&gl_->surface)) {
    error_ = NoOpenGlMessage(QStringLiteral("the context was lost"));
    return {};
  }
  if (!gl_->fbo || gl_->fbo->size() != QSize(width, height)) {
    // The depth test below needs a depth buffer, which a framebuffer object does not have by
    // default.
    gl_->fbo = std::make_unique<QOpenGLFramebufferObject>(
        width, height, QOpenGLFramebufferObject::CombinedDepthStencil);
    if (!gl_->fbo->isValid()) {
      gl_->fbo.reset();
      gl_->context.doneCurrent();
      error_ = NoOpenGlMessage(QStringLiteral("no framebuffer of that size"));
      return {};
    }
  }
  if (!gl_->fbo->bind()) {
    gl_->context.doneCurrent();
    return {};
  }
  // Empties errors left by earlier calls, so the check after drawing reports only this picture's.
  while (glGetError() != GL_NO_ERROR) {
  }
  // The toolbar's height is added back to the picture's: a 400 pixel picture below a 30 pixel
  // toolbar passes 430.
  const Viewport vp =
      ViewportFor(width, height + toolbarHeight, toolbarHeight, camera.viewportShift);
  glViewport(vp.x, vp.y, vp.width, vp.height);
  const Color bg = scene.clearColour;
  glClearColor(bg.r / 255.0f, bg.g / 255.0f, bg.b / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glFrontFace(GL_CW);
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(Perspective().m.data());
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(ModelView(camera).m.data());
  for (const Primitive& p : scene.primitives) {
    glLineWidth(static_cast<GLfloat>(p.width));
    glColor3ub(p.colour.r, p.colour.g, p.colour.b);
    glBegin(Mode(p.kind));
    for (const Vec3& v : p.vertices) glVertex3f(v.x, v.y, v.z);
    glEnd();
  }
  glFinish();
  const GLenum failure = glGetError();
  QImage image = gl_->fbo->toImage(true);
  gl_->fbo->release();
  gl_->context.doneCurrent();
  if (failure != GL_NO_ERROR) {
    error_ = QStringLiteral("OpenGL failed to draw the 3D graph (error %1).").arg(failure);
    return {};
  }
  return image.convertToFormat(QImage::Format_RGB32);
}

}  // namespace fw::view3d
