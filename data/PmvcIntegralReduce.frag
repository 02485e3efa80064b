#version 120
#extension GL_ARB_texture_rectangle : enable
// One halving pass: destination pixel (x, y) receives the sum of the source
// pixels (2x, 2y), (2x + 1, 2y), (2x, 2y + 1) and (2x + 1, 2y + 1) in all four
// channels. The sampler is never set, so it reads texture unit 0.

uniform sampler2DRect u_texSource;

void main() {
    vec2 q = floor(gl_TexCoord[0].st) * 2.0 + 0.5;
    gl_FragColor = texture2DRect(u_texSource, q) + texture2DRect(u_texSource, q + vec2(1.0, 0.0)) +
                   texture2DRect(u_texSource, q + vec2(0.0, 1.0)) + texture2DRect(u_texSource, q + vec2(1.0, 1.0));
}
