// The 3-D picture drawn by OpenGL (compatibility profile) into a framebuffer object on
// an offscreen surface, read back as an image that the window paints with its labels;
// saving, copying and printing use the same image. Every step that can fail is
// checked: without a context the picture says why and draws nothing.
#pragma once

#include <QImage>
#include <QString>
#include <memory>

#include "fenwix/view3d/scene.h"

namespace fw::view3d {

class GlPicture {
 public:
  GlPicture();
  ~GlPicture();
  GlPicture(const GlPicture&) = delete;
  GlPicture& operator=(const GlPicture&) = delete;

  // Makes the context; false, with Error() set, when there is none to be had.
  bool Init();
  bool Ready() const;
  const QString& Error() const { return error_; }

  // The scene under the camera on a surface width x height below a toolbar of
  // toolbarHeight (the viewport rule of the projection); a null image on failure.
  QImage Render(const Scene& scene, const Camera& camera, int width, int height, int toolbarHeight);

 private:
  struct Gl;
  std::unique_ptr<Gl> gl_;
  QString error_;
};

// "The 3D graph needs OpenGL, which is not available here (<why>)."
QString NoOpenGlMessage(const QString& why);

}  // namespace fw::view3d
