#pragma once
// The step files of Steps 1 to 6: raw little-endian bodies without header,
// int32 counts and layer types, doubles, one-byte flags (0 or 1), strings as
// an int32 byte count and the bytes; layers in model order, vertices and
// faces in index order. The save_* / load_* functions below write and read
// them:
//   .step1  N; N x {n; n x (r, y); closed; type; a; b; a x Vec2d; b x Vec2d};
//           bgVrt name; 4 corners
//   .step2  N; K; K fold angles; N x {c; c x (n; n x Vec2d); grain flag;
//           [n; n x Vec2d of the grain's horizontal curve]}; bgHrz name; 4 corners
//   .step3  N; N x {v; v level-set values; grain flag; [g; g values]}
//   .step4  N; N x {grain flag; [spacing; f; f face marks; g; g template points]}
//   .step5  N; N x {colour block; grain flag; [colour block]}, a colour block
//           being isTwoSided; isHole; v; v x {front; back; frontFixed; backFixed}
//   .step6  no count; per layer {blur block; grain flag; [blur block]}, a blur
//           block being hasBlur; [v; v x {blur; frontFixed}]
//
// Loading is two-phase: the whole file is read and checked against the model
// first, and only a file that passes every check is applied, so a false
// result leaves the model exactly as it was. Besides the fit with the model,
// a file is refused when the stream cannot be read (a directory opened as a
// file), when it is short or has bytes after the body (the body is the whole
// file), a negative count or one that cannot fit in the bytes left, a flag
// byte other than 0 or 1, a layer type outside 0..2, or values the program
// never writes and later steps cannot work with, non-finite numbers among
// them (see step_files.cpp). A stream error is a false result, never an
// exception. Readers print nothing, apart from what the image loader prints.

#include <functional>
#include <iosfwd>

#include "modeling/background_image.h"

class ByteReader;
class Modeler;

// Loads a background image whose fileName a step-file reader has just set
// (BackgroundImage::load with the view's viewer in the program).
using BackgroundImageLoader = std::function<void(BackgroundImage&)>;

// Writers write the whole body from the model as it is; the caller opens the
// stream and checks it afterwards. Readers return true when the file was read
// and applied, false (model unchanged) when it is damaged or does not fit.
// The Step 1 and Step 2 readers hand a non-empty image name to loadImage and
// then set the file's corners. A reader takes the stream from its position to
// its end, or all the bytes of a ByteReader (a file read as the fields are
// taken: modeling/byte_reader.h).
void save_CsVrt(const Modeler& model, std::ostream& out);
bool load_CsVrt(Modeler& model, std::istream& in, const BackgroundImageLoader& loadImage);
bool load_CsVrt(Modeler& model, ByteReader& bytes, const BackgroundImageLoader& loadImage);
void save_CsHrz(const Modeler& model, std::ostream& out);
bool load_CsHrz(Modeler& model, std::istream& in, const BackgroundImageLoader& loadImage);
bool load_CsHrz(Modeler& model, ByteReader& bytes, const BackgroundImageLoader& loadImage);
// Applying rebuilds every layer and grain surface from its level set.
void save_DeleteFace(const Modeler& model, std::ostream& out);
bool load_DeleteFace(Modeler& model, std::istream& in);
bool load_DeleteFace(Modeler& model, ByteReader& bytes);
void save_Grain(const Modeler& model, std::ostream& out);
bool load_Grain(Modeler& model, std::istream& in);
bool load_Grain(Modeler& model, ByteReader& bytes);
void save_Color(const Modeler& model, std::ostream& out);
bool load_Color(Modeler& model, std::istream& in);
bool load_Color(Modeler& model, ByteReader& bytes);
void save_Blur(const Modeler& model, std::ostream& out);
bool load_Blur(Modeler& model, std::istream& in);
bool load_Blur(Modeler& model, ByteReader& bytes);
