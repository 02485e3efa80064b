#version 120
#extension GL_ARB_texture_rectangle : enable
// Turns every texel of the rendered cube faces into its weighted colour
// (w r, w g, w b, w), w = solid angle of the texel's cell / distance from the
// cube centre to the surface seen there: the positive mean value weight.
// Texel coordinates are pixel centres; each N x N block is one cube face.

uniform sampler2DRect u_texColor;      // the rendered colours
uniform sampler2DRect u_texDepth;      // their window depths
uniform sampler2DRect u_texAreaWeight; // N x N solid angles of one face
uniform float u_zNear;
uniform float u_zFar;
uniform int u_N;

void main() {
    vec2 p = gl_TexCoord[0].st;
    float n = float(u_N);
    float d = texture2DRect(u_texDepth, p).r;
    // Nothing was drawn where the cleared depth is left; white is a legal
    // surface colour, so the colour cannot tell.
    if (d >= 1.0) {
        gl_FragColor = vec4(0.0);
        return;
    }
    vec2 cell = mod(floor(p), n);
    float omega = texture2DRect(u_texAreaWeight, cell + 0.5).r;
    // Window depth of the perspective view back to the eye-space depth, then
    // along the texel's ray through the face z = 1 of the cube [-1, 1]^3.
    float zEye = u_zNear / (1.0 - d * (1.0 - u_zNear / u_zFar));
    vec2 uv = (cell + 0.5) * (2.0 / n) - 1.0;
    float dist = zEye * sqrt(1.0 + dot(uv, uv));
    float w = omega / dist;
    vec4 c = texture2DRect(u_texColor, p);
    gl_FragColor = vec4(c.rgb * w, w);
}
