#version 120
// Surface shading with solid noise, vertex part: hands the object-space
// position (the noise and weight-volume coordinate) and the eye-space
// position and normal to the fragment shader. Positions kept relative to an
// origin near them (drawn far from the world's origin) come with that origin
// in u_modelOrigin; it is 0 otherwise.

uniform vec3 u_modelOrigin;

varying vec3 v_objectPosition;
varying vec3 v_eyePosition;
varying vec3 v_eyeNormal;

void main()
{
    v_objectPosition = gl_Vertex.xyz / gl_Vertex.w + u_modelOrigin;
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    v_eyePosition = eye.xyz / eye.w;
    v_eyeNormal = gl_NormalMatrix * gl_Normal;
    gl_FrontColor = gl_Color;
    // ftransform keeps the depth equal to fixed-function drawing, so the
    // strokes and outlines drawn without this program line up with it.
    gl_Position = ftransform();
}
