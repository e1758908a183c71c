/* Reference GIF files and decodings made with giflib, for the imaging tests.
 *   giflib_tool write DIR      writes giflib_sequential.gif and giflib_interlaced.gif into
 *                              DIR, and giflib_written.txt with the frames they hold
 *   giflib_tool decode FILE    prints the frames of FILE as giflib decodes them
 * Listing: "loop N" (-1 without a NETSCAPE block), then per frame a line
 * "frame LEFT TOP WIDTH HEIGHT DELAY_MS DISPOSAL TRANSPARENT_INDEX(-1 none) INTERLACED"
 * followed by HEIGHT lines of WIDTH palette indices, top row first. */
#include <gif_lib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Does not return, so callers need no cleanup or else branch; err is a giflib error code, taken
   from the open or close call or from the Error field of an open file. */
static void die(const char* what, int err) {
  fprintf(stderr, "%s: %s\n", what, GifErrorString(err));
  exit(1);
}

/* Field order matters, as main fills these by position. The delay is in milliseconds and should be
   a multiple of 10, because the file stores hundredths of a second. Values from pixel must stay
   below the size of the colour table in use, local or global. */
typedef struct {
  int left, top, width, height, delay, disposal, transparent, interlace;
  int colours; /* local table size, 0 for none */
  int (*pixel)(int x, int y);
} Frame;

static int seqPixel1(int x, int y) { return (x * 3 + y * 5) % 16; }
static int seqPixel2(int x, int y) { return (x + y) % 4; }
/* Rows differ by 7 per step modulo 256, so no two of the 19 rows are alike and a row decoded into
   the wrong place shows up in the listing. */
static int intPixel(int x, int y) { return (x * 11 + y * 7) % 256; }

/* Lists what the encoder was given, computed again from pixel and always top row first, even for
   an interlaced frame. */
static void listFrame(FILE* out, const Frame* f) {
  fprintf(out, "frame %d %d %d %d %d %d %d %d\n", f->left, f->top, f->width, f->height, f->delay,
          f->disposal, f->transparent, f->interlace);
  for (int y = 0; y < f->height; ++y)
    for (int x = 0; x < f->width; ++x)
      fprintf(out, "%d%c", f->pixel(x, y), x + 1 < f->width ? ' ' : '\n');
}

/* Channels wrap modulo 256: entry 7 has red 259 - 256 = 3. n must be a power of two up to 256, or
   giflib makes no map. The map holds its own copy of c, and the caller frees it. */
static ColorMapObject* ramp(int n) {
  GifColorType c[256];
  for (int i = 0; i < n; ++i) {
    c[i].Red = (GifByteType)(i * 37);
    c[i].Green = (GifByteType)(255 - i * 11);
    c[i].Blue = (GifByteType)(i * 5);
  }
  return GifMakeMapObject(n, c);
}

static void writeGif(const char* path, int screenW, int screenH, int globalColours, int loop,
                     const Frame* frames, int n) {
  int err;
  GifFileType* g = EGifOpenFileName(path, false, &err);
  if (!g) die(path, err);
  /* Must come before the screen descriptor, since that call writes the version header; the
     extensions below belong to GIF89a. */
  EGifSetGifVersion(g, true);
  ColorMapObject* global = ramp(globalColours);
  if (EGifPutScreenDesc(g, screenW, screenH, 8, 0, global) == GIF_ERROR) die("screen", g->Error);
  if (loop >= 0) {
    /* Sub-block id 1, then the loop count with its low byte first: 7 gives 1, 7, 0. */
    unsigned char app[11], data[3] = {1, (unsigned char)(loop & 0xFF), (unsigned char)(loop >> 8)};
    memcpy(app, "NETSCAPE2.0", 11);
    EGifPutExtensionLeader(g, APPLICATION_EXT_FUNC_CODE);
    EGifPutExtensionBlock(g, 11, app);
    EGifPutExtensionBlock(g, 3, data);
    EGifPutExtensionTrailer(g);
  }
  for (int i = 0; i < n; ++i) {
    const Frame* f = &frames[i];
    GraphicsControlBlock gcb = {f->disposal, false, f->delay / 10, f->transparent};
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    /* A graphics control block applies to the image that follows it, so it goes out before the
       descriptor. */
    if (EGifPutExtension(g, GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_ERROR) die("gce", g->Error);
    ColorMapObject* local = f->colours ? ramp(f->colours) : NULL;
    if (EGifPutImageDesc(g, f->left, f->top, f->width, f->height, f->interlace, local) == GIF_ERROR)
      die("image", g->Error);
    GifPixelType* row = malloc((size_t)f->width);
    /* giflib writes lines in the order they come, so the interlacing is done here. For height 19
       the passes send rows 0, 8, 16, then 4, 12, then 2, 6, 10, 14, 18, then the nine odd rows. */
    static const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
    for (int pass = 0; pass < (f->interlace ? 4 : 1); ++pass)
      for (int y = f->interlace ? start[pass] : 0; y < f->height;
           y += f->interlace ? step[pass] : 1) {
        for (int x = 0; x < f->width; ++x) row[x] = (GifPixelType)f->pixel(x, y);
        if (EGifPutLine(g, row, f->width) == GIF_ERROR) die("line", g->Error);
      }
    free(row);
    /* The descriptor call took its own copy of the map. */
    if (local) GifFreeMapObject(local);
  }
  GifFreeMapObject(global);
  /* Closing releases g even on failure, so the error comes back through err. */
  if (EGifCloseFile(g, &err) == GIF_ERROR) die("close", err);
}

static int decode(const char* path) {
  int err;
  GifFileType* g = DGifOpenFileName(path, &err);
  if (!g) die(path, err);
  if (DGifSlurp(g) == GIF_ERROR) die("slurp", g->Error);
  int loop = -1;
  for (int i = 0; i < g->ImageCount; ++i) {
    SavedImage* s = &g->SavedImages[i];
    /* The signature and the loop count are consecutive blocks, hence the look at k + 1. Bytes 44,
       1 would read as 44 + 256 = 300. */
    for (int k = 0; k + 1 < s->ExtensionBlockCount; ++k) {
      ExtensionBlock* e = &s->ExtensionBlocks[k];
      if (e->Function == APPLICATION_EXT_FUNC_CODE && e->ByteCount == 11 &&
          memcmp(e->Bytes, "NETSCAPE2.0", 11) == 0 && s->ExtensionBlocks[k + 1].ByteCount == 3 &&
          s->ExtensionBlocks[k + 1].Bytes[0] == 1)
        loop = s->ExtensionBlocks[k + 1].Bytes[1] | s->ExtensionBlocks[k + 1].Bytes[2] << 8;
    }
  }
  printf("loop %d\n", loop);
  for (int i = 0; i < g->ImageCount; ++i) {
    SavedImage* s = &g->SavedImages[i];
    /* These values stand for a frame without a control block: delay 0, disposal 0, transparent
       index -1. */
    GraphicsControlBlock gcb = {0, false, 0, NO_TRANSPARENT_COLOR};
    DGifSavedExtensionToGCB(g, i, &gcb);
    GifImageDesc* d = &s->ImageDesc;
    /* DGifSlurp stores the rows of an interlaced image in image order already. */
    printf("frame %d %d %d %d %d %d %d %d\n", d->Left, d->Top, d->Width, d->Height,
           gcb.DelayTime * 10, gcb.DisposalMode, gcb.TransparentColor, d->Interlace ? 1 : 0);
    for (int y = 0; y < d->Height; ++y)
      for (int x = 0; x < d->Width; ++x)
        printf("%d%c", s->RasterBits[y * d->Width + x], x + 1 < d->Width ? ' ' : '\n');
  }
  DGifCloseFile(g, &err);
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 3 && strcmp(argv[1], "decode") == 0) return decode(argv[2]);
  if (argc != 3 || strcmp(argv[1], "write") != 0) {
    fprintf(stderr, "usage: giflib_tool write DIR | decode FILE\n");
    return 2;
  }
  char path[4096];
  const Frame seq[] = {{0, 0, 19, 7, 0, 1, -1, 0, 0, seqPixel1},
                       {2, 1, 5, 4, 500, 2, 1, 0, 4, seqPixel2}};
  const Frame inter[] = {{0, 0, 23, 19, 0, 0, -1, 1, 0, intPixel}};
  snprintf(path, sizeof path, "%s/giflib_sequential.gif", argv[2]);
  writeGif(path, 19, 7, 16, 7, seq, 2);
  snprintf(path, sizeof path, "%s/giflib_interlaced.gif", argv[2]);
  writeGif(path, 23, 19, 256, -1, inter, 1);
  snprintf(path, sizeof path, "%s/giflib_written.txt", argv[2]);
  FILE* out = fopen(path, "w");
  /* The loop values in these lines are literals and must agree with the arguments given to
     writeGif above. */
  fprintf(out, "file giflib_sequential.gif\nloop 7\n");
  for (int i = 0; i < 2; ++i) listFrame(out, &seq[i]);
  fprintf(out, "file giflib_interlaced.gif\nloop -1\n");
  listFrame(out, &inter[0]);
  fclose(out);
  return 0;
}
